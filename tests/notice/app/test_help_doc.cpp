// KP63370's installed help document covers what a clerk meets and names every control.

#include "notice/forms/frm_kp63370.h"
#include "notice/forms/frm_kp63371.h"
#include "tests/support/help_text.h"

#include <QTest>

class TestHelpDoc : public QObject {
    Q_OBJECT
private slots:
    // The installed document covers what a clerk meets: every printed form, the messages of
    // the program, the message maintenance and the campus information.
    void installed_document_covers_the_program() {
        const QString text = kp::test::Help_Document_Text(QStringLiteral(KP_HELP_DOC));
        QVERIFY2(!text.isEmpty(), KP_HELP_DOC);
        const QStringList expected = {"三聯單(套)",
                                      "三聯單(不套)",
                                      "套收費袋-1",
                                      "套收費袋-2",
                                      "A4(左右)",
                                      "收費袋",
                                      "收據",
                                      "通知訊息維護",
                                      "kp69930",
                                      "☆設定校園資訊",
                                      "存檔離開",
                                      "REMK.TXT",
                                      "DUE_DATE.TXT",
                                      "連線失敗！",
                                      "您沒有使用本程式的權限！",
                                      "請先輸入查詢條件！",
                                      "請先選取要列印的學生！",
                                      "繳費期限格式錯誤(YYMMDD)",
                                      "列印日期格式錯誤(YYMMDD)",
                                      "起始暫存檔時發生錯誤：",
                                      "邊界設定",
                                      "常見問題"};
        for (const QString& piece : expected) QVERIFY2(text.contains(piece), qPrintable(piece));
    }

    // Every control of both forms that the clerk works with is named in the document, by its
    // control name for IT and, where it has one, by its caption.
    void installed_document_names_every_control() {
        const QString text = kp::test::Help_Document_Text(QStringLiteral(KP_HELP_DOC));
        kp::notice::FrmKP63370 main_form;
        kp::notice::FrmKP63371 campus_form(QString(), true);
        int checked = 0;
        for (const QWidget* form :
             {static_cast<QWidget*>(&main_form), static_cast<QWidget*>(&campus_form)}) {
            const kp::test::ControlCoverage coverage = kp::test::Controls_Missing_From(*form, text);
            QVERIFY2(coverage.missing.isEmpty(), qPrintable(coverage.missing.join(u", ")));
            checked += coverage.checked;
        }
        QVERIFY(checked > 50);
    }
};

QTEST_MAIN(TestHelpDoc)
#include "test_help_doc.moc"

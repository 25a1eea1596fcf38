// The help document: RTF escapes, and the installed document read back as text.

#include "notice/app/help/rtf_document.h"
#include "notice/forms/frm_kp63370.h"
#include "notice/forms/frm_kp63371.h"

#include <QFile>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

namespace {

// Reads the text of our RTF back: \uN? escapes become characters, control words vanish.
QString Rtf_Text(const QByteArray& rtf) {
    QString text;
    static const QRegularExpression token(
        QStringLiteral(R"(\\u(-?\d+)\?|\\([\\{}])|\\[a-z]+-?\d* ?|[{}]|([^\\{}]))"));
    auto it = token.globalMatch(QString::fromLatin1(rtf));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.hasCaptured(1))
            text += QChar(static_cast<char16_t>(static_cast<std::int16_t>(m.captured(1).toInt())));
        else if (m.hasCaptured(2))
            text += m.captured(2);
        else if (m.hasCaptured(3))
            text += m.captured(3);
        else if (m.captured(0).startsWith(QLatin1String("\\par")) ||
                 m.captured(0).startsWith(QLatin1String("\\cell")))
            text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace

class TestHelpDoc : public QObject {
    Q_OBJECT
private slots:
    void escapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("ascii") << QStringLiteral("KP63370 v1") << QByteArray("KP63370 v1");
        QTest::newRow("rtf specials") << QStringLiteral(R"(a\b{c})") << QByteArray(R"(a\\b\{c\})");
        QTest::newRow("cjk below 0x8000") << QStringLiteral("明") << QByteArray("\\u26126?");
        QTest::newRow("cjk above 0x7fff is negative")
            << QStringLiteral("費") << QByteArray("\\u-29509?");
        QTest::newRow("fullwidth colon") << QStringLiteral("：") << QByteArray("\\u-230?");
        QTest::newRow("outside the BMP as two units")
            << QString::fromUcs4(U"\U00020000") << QByteArray("\\u-10176?\\u-9216?");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    }
    void escapes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, rtf);
        QCOMPARE(kp::help::Rtf_Escape(text), rtf);
    }

    void document_is_rtf_and_reads_back() {
        const QByteArray rtf = kp::help::Rtf_From_Source(QStringLiteral(
            "# 標題\n\n段落一\n- 項目\n| 名稱 | 說明 |\n| cmdQuery | 查詢 |\n結尾\n"));
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.endsWith("}\n"));
        for (const char c : rtf) QVERIFY(static_cast<unsigned char>(c) < 0x80);
        QCOMPARE(rtf.count('{'), rtf.count('}'));
        QCOMPARE(rtf.count("\\row"), 2);
        const QString text = Rtf_Text(rtf);
        for (const QString& piece : {QStringLiteral("標題"), QStringLiteral("段落一"),
                                     QStringLiteral("項目"), QStringLiteral("cmdQuery"),
                                     QStringLiteral("結尾")})
            QVERIFY2(text.contains(piece), qPrintable(piece));
        QVERIFY(text.indexOf(QStringLiteral("查詢")) < text.indexOf(QStringLiteral("結尾")));
    }

    // The installed document covers what a clerk meets: every printed form, the messages of
    // the program, the message maintenance and the campus information.
    void installed_document_covers_the_program() {
        QFile file(QStringLiteral(KP_HELP_DOC));
        QVERIFY2(file.open(QIODevice::ReadOnly), KP_HELP_DOC);
        const QString text = Rtf_Text(file.readAll());
        const QStringList expected = {
            "三聯單(套)", "三聯單(不套)", "套收費袋-1", "套收費袋-2", "A4(左右)", "收費袋", "收據",
            "通知訊息維護", "kp69930", "☆設定校園資訊", "存檔離開", "REMK.TXT", "DUE_DATE.TXT",
            "連線失敗！", "您沒有使用本程式的權限！", "請先輸入查詢條件！", "請先選取要列印的學生！",
            "繳費期限格式錯誤(YYMMDD)", "列印日期格式錯誤(YYMMDD)", "起始暫存檔時發生錯誤：",
            "邊界設定", "常見問題"};
        for (const QString& piece : expected) QVERIFY2(text.contains(piece), qPrintable(piece));
    }

    // Every control of both forms that the clerk works with is named in the document, by its
    // control name for IT and, where it has one, by its caption.
    void installed_document_names_every_control() {
        QFile file(QStringLiteral(KP_HELP_DOC));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = Rtf_Text(file.readAll());
        kp::notice::FrmKP63370 main_form;
        kp::notice::FrmKP63371 campus_form(QString(), true);
        static const QRegularExpression kinds(
            QStringLiteral("^(txt|cbo|cmd|opt|chk|grd|frm|pic|lab|Frame|Command|Toolbar|stb)"));
        int checked = 0;
        for (const QWidget* form : {static_cast<QWidget*>(&main_form), static_cast<QWidget*>(&campus_form)}) {
            for (const QWidget* control : form->findChildren<QWidget*>()) {
                const QString name = control->objectName();
                if (!kinds.match(name).hasMatch()) continue;
                ++checked;
                QVERIFY2(text.contains(name), qPrintable(name));
                QString caption;
                if (auto* button = qobject_cast<const QAbstractButton*>(control)) caption = button->text();
                if (auto* box = qobject_cast<const QGroupBox*>(control)) caption = box->title().trimmed();
                if (auto* label = qobject_cast<const QLabel*>(control)) caption = label->text();
                caption.remove(QStringLiteral("："));
                if (!caption.isEmpty() && caption != QStringLiteral("..."))
                    QVERIFY2(text.contains(caption), qPrintable(name + " " + caption));
            }
        }
        QVERIFY(checked > 50);
    }
};

QTEST_MAIN(TestHelpDoc)
#include "test_help_doc.moc"

// The message-box sink shows each message as a modal box with the text, title and icon as
// given, and returns when the box is closed.

#include "shared/base/messages.h"
#include "shared/ui/message_box_sink.h"
#include "shared/ui/qt_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace kp;

// The message sink is shared by the whole process, so each test puts back the one it found.
class TestMessageBoxSink : public QObject {
    Q_OBJECT
private slots:
    void shows_text_title_and_icon_data();
    void shows_text_title_and_icon();
    void buttons_read_chinese_with_qt_translations();
};

void TestMessageBoxSink::shows_text_title_and_icon_data() {
    // Both icons travel as int, so the table needs no registered type for the enums.
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("box_icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("information") << int(MessageIcon::Information) << int(QMessageBox::Information)
                                 << QStringLiteral("無資料！") << QStringLiteral("無資料！");
    QTest::newRow("exclamation") << int(MessageIcon::Exclamation) << int(QMessageBox::Warning)
                                 << QStringLiteral("請先輸入查詢條件！")
                                 << QStringLiteral("請先輸入查詢條件！");
    // Text that looks like markup must be shown with its tags, not as bold type.
    QTest::newRow("critical") << int(MessageIcon::Critical) << int(QMessageBox::Critical)
                              << QStringLiteral("<b>無權限</b>") << QStringLiteral("<b>無權限</b>");
    // The Windows line ending \r\n arrives in the box as a plain \n.
    QTest::newRow("none, lines") << int(MessageIcon::None) << int(QMessageBox::NoIcon)
                                 << QStringLiteral("以下學生收費項目過多不予列印：\r\nA001")
                                 << QStringLiteral("以下學生收費項目過多不予列印：\nA001");
}

void TestMessageBoxSink::shows_text_title_and_icon() {
    QFETCH(int, icon);
    QFETCH(int, box_icon);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const MessageSink previous = ui::Install_Message_Box_Sink();
    QString seen_text;
    QString seen_title;
    // Neither starting value matches an expected one, so the test fails if the box was never read.
    int seen_icon = -1;
    Qt::TextFormat seen_format = Qt::AutoText;
    // Set before the message is shown, because Show_Message does not return while the box is open.
    // The timer fires inside the box's own event loop, where the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen_text = box->text();
        seen_title = box->windowTitle();
        seen_icon = box->icon();
        seen_format = box->textFormat();
        // The click comes last: it closes the box and lets Show_Message return.
        box->button(QMessageBox::Ok)->click();
    });
    Show_Message(text, QStringLiteral("檢查"), MessageIcon(icon));
    // The old sink is restored before the checks, since a failed QCOMPARE leaves the function at
    // once.
    Set_Message_Sink(previous);
    QCOMPARE(seen_text, shown);
    QCOMPARE(seen_title, QStringLiteral("檢查"));
    QCOMPARE(seen_icon, box_icon);
    QCOMPARE(seen_format, Qt::PlainText);
}

void TestMessageBoxSink::buttons_read_chinese_with_qt_translations() {
    // The translation has to be in place before the box is made, as the button takes its caption
    // then.
    QVERIFY2(ui::Install_Qt_Translations(*QCoreApplication::instance()),
             "qtbase_zh_TW.qm (Debian's qt6-translations-l10n) is installed");
    const MessageSink previous = ui::Install_Message_Box_Sink();
    QString ok_text;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // The caption is read while the box still exists and compared after it has closed.
        ok_text = box->button(QMessageBox::Ok)->text();
        box->button(QMessageBox::Ok)->click();
    });
    Show_Message(QStringLiteral("無資料！"), QStringLiteral("檢查"), MessageIcon::Exclamation);
    Set_Message_Sink(previous);
    QCOMPARE(ok_text, QStringLiteral("確定"));
}

QTEST_MAIN(TestMessageBoxSink)
#include "test_message_box_sink.moc"

// frmPageMargins on the offscreen platform: the clerk's keys and clicks, the messages and
// where the focus goes.

#include "notice/forms/frm_page_margins.h"
#include "platform/widgets/typing_limit.h"
#include "shared/base/messages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace kp::notice {

// Drives the margins dialog through real focus changes, key presses and button clicks and compares
// the five texts it hands back. The dialog checks a box when the focus leaves it, so the window
// has to be active first; Show sees to that, and Press moves the focus to the button before
// clicking. Tests that type clear chkDefault beforehand, because the boxes start disabled.
// MessageCapture collects the refusals, so a test can compare their text, title and icon with the
// place the focus ends up.
class TestFrmPageMargins : public QObject {
    Q_OBJECT

private:
    // Shows the dialog and waits until it has the focus, so leaving a box validates it.
    static void Show(FrmPageMargins& dialog) {
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
    // A click: the focus moves to the button (so the box being left is validated), then
    // the button acts.
    static void Press(QPushButton* button) {
        button->setFocus();
        button->click();
    }
    // Selecting everything first makes the keys replace the old text instead of joining it. Real
    // key events are used so that the box's typing limit takes part, and the box must be enabled
    // or they have no effect.
    static void Type_Into(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

private slots:
    void design_state() {
        FrmPageMargins dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("邊界設定"));
        QVERIFY(dialog.chkDefault()->isChecked());
        QCOMPARE(dialog.chkDefault()->text(), QStringLiteral("使用預設邊界"));
        for (QLineEdit* box :
             {dialog.txtTop(), dialog.txtLeft(), dialog.txtRight(), dialog.txtBottom()}) {
            QCOMPARE(box->text(), QStringLiteral("0.00"));
            QVERIFY(!box->isEnabled());
            QCOMPARE(kp::platform::Typing_Limit(box), 5);
            // alignment() also carries the vertical flag, so the test masks out the horizontal bit
            // instead of comparing for equality.
            QVERIFY(box->alignment() & Qt::AlignRight);
        }
        QCOMPARE(dialog.cmdOK()->text(), QStringLiteral("確定"));
        QCOMPARE(dialog.cmdCancel()->text(), QStringLiteral("取消"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void accept_at_once_keeps_the_default() {
        FrmPageMargins dialog;
        Show(dialog);
        Press(dialog.cmdOK());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // With the default ticked, slot 1 reads "DEFAULT" where a top margin would stand, and the
        // other three slots stay empty.
        QCOMPARE(dialog.Margin_Result(), (MarginResult{"OK", "DEFAULT", "", "", ""}));
    }

    void cancel_leaves_the_result_empty() {
        FrmPageMargins dialog;
        Show(dialog);
        dialog.chkDefault()->click();
        Type_Into(dialog.txtTop(), "3");
        // The focus leaves txtTop on the way to the button, so "3" is validated first; it is in
        // range, and the result must still equal an untouched MarginResult.
        Press(dialog.cmdCancel());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.Margin_Result(), MarginResult{});
    }

    void leaving_a_box_formats_it_and_ok_hands_the_texts_back() {
        FrmPageMargins dialog;
        Show(dialog);
        dialog.chkDefault()->click();
        QVERIFY(dialog.txtTop()->isEnabled());
        Type_Into(dialog.txtTop(), "1.5");
        dialog.txtLeft()->setFocus();
        QCOMPARE(dialog.txtTop()->text(), QStringLiteral("1.50"));
        Press(dialog.cmdOK());
        // After "OK" the order is top, left, right, bottom; untouched boxes come back as "0.00".
        QCOMPARE(dialog.Margin_Result(), (MarginResult{"OK", "1.50", "0.00", "0.00", "0.00"}));
    }

    // A click into a box selects its text, so typing replaces it: "1.5" reads 1.50, not
    // 10.00 as with the caret put before "0.00".
    void clicking_into_a_box_and_typing_replaces_its_text() {
        FrmPageMargins dialog;
        Show(dialog);
        dialog.chkDefault()->click();
        QLineEdit* top = dialog.txtTop();
        // The text is right-aligned, so a point four pixels from the left edge lies before it.
        // With a limit of 5, "0.00" leaves room for one more character: an unselected text would
        // take the "1" and drop ".5", giving "10.00".
        QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(4, top->height() / 2));
        QTRY_VERIFY(top->hasFocus());
        QTRY_COMPARE(top->selectedText(), QStringLiteral("0.00"));
        QTest::keyClicks(top, "1.5");
        dialog.txtLeft()->setFocus();
        QCOMPARE(top->text(), QStringLiteral("1.50"));
    }

    // The upper limits are inclusive: 27 passes for the top and 27.01 does not, 21 passes on the
    // left and 21.5 is refused on the right. "27.01" just fits the five-character limit.
    void out_of_range_margins_are_refused_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::newRow("top 27.01") << "txtTop"
                                   << "27.01"
                                   << "上邊界過大";
        QTest::newRow("top 27") << "txtTop"
                                << "27"
                                << "";
        QTest::newRow("left -1") << "txtLeft"
                                 << "-1"
                                 << "左邊界過小";
        QTest::newRow("left 21") << "txtLeft"
                                 << "21"
                                 << "";
        QTest::newRow("right 21.5") << "txtRight"
                                    << "21.5"
                                    << "右邊界過大";
        QTest::newRow("bottom 27.5") << "txtBottom"
                                     << "27.5"
                                     << "下邊界過大";
        QTest::newRow("bottom -0.5") << "txtBottom"
                                     << "-0.5"
                                     << "下邊界過小";
    }
    void out_of_range_margins_are_refused() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        MessageCapture messages;
        FrmPageMargins dialog;
        Show(dialog);
        dialog.chkDefault()->click();
        auto* target = dialog.findChild<QLineEdit*>(box);
        QVERIFY(target);
        Type_Into(target, typed);
        // Moving the focus validates the box and the click follows at once, yet a refusal must
        // give exactly one message for the two together and put the focus back in the box.
        Press(dialog.cmdOK());
        if (message.isEmpty()) {
            QVERIFY(messages.messages().empty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.Margin_Result()[0], QStringLiteral("OK"));
            return;
        }
        QCOMPARE(messages.messages().size(), size_t(1));
        QCOMPARE(messages.messages()[0].text, message);
        QCOMPARE(messages.messages()[0].title, QStringLiteral("檢查"));
        QVERIFY(messages.messages()[0].icon == MessageIcon::Information);
        QVERIFY(dialog.isVisible());
        QVERIFY(target->hasFocus());
        QCOMPARE(dialog.Margin_Result(), MarginResult{});
    }

    void ticking_the_default_again_resets_the_boxes() {
        FrmPageMargins dialog;
        Show(dialog);
        dialog.chkDefault()->click();
        Type_Into(dialog.txtTop(), "2");
        Type_Into(dialog.txtRight(), "4.25");
        // Leaving txtRight commits "4.25" before the tick, since click() by itself does not move
        // the focus.
        dialog.txtBottom()->setFocus();
        dialog.chkDefault()->click();
        for (QLineEdit* box :
             {dialog.txtTop(), dialog.txtLeft(), dialog.txtRight(), dialog.txtBottom()}) {
            QCOMPARE(box->text(), QStringLiteral("0.00"));
            QVERIFY(!box->isEnabled());
        }
        Press(dialog.cmdOK());
        QCOMPARE(dialog.Margin_Result()[1], QStringLiteral("DEFAULT"));
    }
};

}  // namespace kp::notice

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it or the
// link fails.
QTEST_MAIN(kp::notice::TestFrmPageMargins)
#include "test_frm_page_margins.moc"

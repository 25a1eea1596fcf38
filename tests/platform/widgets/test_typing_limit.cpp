// The typing limit of a text box on the offscreen platform: the clerk's keys, pastes and
// drops stop at the limit; what the program sets is kept whole.

#include "platform/widgets/typing_limit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

namespace kp::platform {

// Drives real QLineEdit boxes with key clicks and clipboard pastes to check that a limit set by
// Limit_Typing holds back input but not setText. Prepare gives a box its limit, text, focus and
// caret, and the table test then sends the keys or the paste of each row and compares the whole
// text. The box must be the active window before keys are sent, so Prepare waits for that.
class TestTypingLimit : public QObject {
    Q_OBJECT

private:
    // A shown box of limit 5 with the focus, holding text with the caret at `caret`.
    static void Prepare(QLineEdit& box, const QString& text, int caret) {
        // The limit is set before the text, so the rows with 8 characters also show that setText
        // passes a limit already in force.
        Limit_Typing(&box, 5);
        box.setText(text);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.setCursorPosition(caret);
    }

private slots:
    void the_program_sets_any_length() {
        QLineEdit box;
        Limit_Typing(&box, 5);
        QCOMPARE(Typing_Limit(&box), 5);
        // 12 characters, more than twice the limit of 5.
        const QString long_text = QStringLiteral("第一行通知訊息超過五個字");
        box.setText(long_text);
        QCOMPARE(box.text(), long_text);
        // Text over the limit must still count as acceptable input.
        QVERIFY(box.hasAcceptableInput());
        box.clear();
        box.setText(long_text + long_text);
        QCOMPARE(box.text(), long_text + long_text);
        const QLineEdit plain;
        // A box never given to Limit_Typing reports no limit.
        QVERIFY(!Typing_Limit(&plain));
    }

    void typing_and_pasting_stop_at_the_limit_data() {
        QTest::addColumn<QString>("text");  // set by the program
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("typed");  // keys; "^" first: pasted instead
        QTest::addColumn<QString>("expected");
        QTest::newRow("keys up to the limit") << "" << 0 << "123456"
                                              << "12345";
        // Four characters leave room for one: X goes in at the caret, Y is refused, and nothing at
        // the end is pushed out.
        QTest::newRow("keys in the middle") << "abcd" << 2 << "XY"
                                            << "abXcd";
        QTest::newRow("paste that fits") << "ab" << 2 << "^cde"
                                         << "abcde";
        // Two characters leave room for three, so only "123" is taken, between a and b.
        QTest::newRow("paste cut to the room left") << "ab" << 1 << "^123456"
                                                    << "a123b";
        QTest::newRow("paste into a full box") << "abcde" << 5 << "^x"
                                               << "abcde";
        QTest::newRow("a long program text takes no more keys") << "abcdefgh" << 8 << "x"
                                                                << "abcdefgh";
        // Still over the limit after each key, 7 and then 6 characters, but input that shortens
        // the text must pass.
        QTest::newRow("a long program text can be shortened") << "abcdefgh" << 8 << "\b\b"
                                                              << "abcdef";
        // Each of these characters takes two UTF-16 units and the box has room for one unit, so
        // nothing is pasted rather than half a surrogate pair.
        QTest::newRow("characters beyond the basic plane are never halved")
            << "abcd" << 4 << QStringLiteral("^𠀀𠀁") << QStringLiteral("abcd");
    }
    void typing_and_pasting_stop_at_the_limit() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QLineEdit box;
        Prepare(box, text, caret);
        // The "^" only marks the row as a paste and is cut off before the text goes to the
        // clipboard.
        if (typed.startsWith(u'^')) {
            QApplication::clipboard()->setText(typed.mid(1));
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        } else {
            for (QChar c : typed) {
                // Backspace is sent by its key code, as it is a command to the box and not a
                // character to insert.
                if (c == u'\b')
                    QTest::keyClick(&box, Qt::Key_Backspace);
                else
                    QTest::keyClicks(&box, QString(c));
            }
        }
        QCOMPARE(box.text(), expected);
    }

    // A selection replaced by a paste: the room is what the selection leaves.
    void pasting_over_a_selection() {
        QLineEdit box;
        Prepare(box, QStringLiteral("0.00"), 0);
        box.selectAll();
        QApplication::clipboard()->setText(QStringLiteral("12.345678"));
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        // All 4 characters are selected and will go, so the room is the full 5 and the first 5 of
        // the 9 pasted characters are kept. Counting the old text would leave room for just one.
        QCOMPARE(box.text(), QStringLiteral("12.34"));
        // The caret stands after the pasted text, as after an ordinary paste.
        QCOMPARE(box.cursorPosition(), 5);
    }
};

}  // namespace kp::platform

QTEST_MAIN(kp::platform::TestTypingLimit)
#include "test_typing_limit.moc"

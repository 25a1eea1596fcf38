// The campus-information form over REMK.TXT: what it loads, what it saves, and that
// "存檔離開" is the only way out.

#include "notice/forms/frm_kp63371.h"
#include "notice/forms/receipt_picture.h"
#include "platform/core/codepage.h"
#include "platform/widgets/typing_limit.h"
#include "shared/base/messages.h"

#include <QCloseEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using kp::MessageCapture;
using kp::notice::FrmKP63371;

namespace {

// Each case puts a REMK.TXT into a temporary folder, or leaves it out, opens the form on that
// folder and drives it through its child widgets as a user would. The boxes are listed in the
// order of the file's lines, three remarks, four headings and the title, so index i here is line i
// + 1 there. Saving goes through the button, and the result is judged by the bytes on disk, in
// code page 950 with CRLF ends. Further cases cover closing, moving with the keys and the picture
// behind the boxes.
const QStringList kBoxes = {"txtREMK_1", "txtREMK_2", "txtREMK_3", "txtHEAD_1",
                            "txtHEAD_2", "txtHEAD_3", "txtHEAD_4", "txtTitle"};

void Write_Bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, the same as an empty file, so use it only where the
// expected bytes are not empty.
QByteArray Read_Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Boxes are found by object name. Renaming one in the form makes findChild return null here, so
// the names must change together.
QString Box_Text(const FrmKP63371& form, const QString& name) {
    return form.findChild<QLineEdit*>(name)->text();
}

// Clicks through the button's own slot, which works without showing the form and returns after the
// handler has run.
void Press_Save(FrmKP63371& form) {
    form.findChild<QPushButton*>(QStringLiteral("Command4"))->click();
}

// Each line gets a CRLF, the last one too, which is how the form is expected to write the file.
QByteArray Cp950_Lines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += kp::codepage::To_Cp950(line) + "\r\n";
    return bytes;
}

}  // namespace

class TestCampusForm : public QObject {
    Q_OBJECT
private slots:
    // What opening shows for a given REMK.TXT, and what "存檔離開" writes back untouched.
    void load_and_save_data() {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QByteArray>("saved");
        const QStringList eight_empty(8);
        // A file that exists but is empty is filled up to eight lines on saving, so its length
        // changes although nothing was typed.
        QTest::newRow("empty file gets eight lines")
            << "REMK.TXT" << QByteArray() << eight_empty << QByteArray("\r\n").repeated(8);
        QTest::newRow("three lines fill the remarks only")
            << "REMK.TXT" << Cp950_Lines({"請準時繳費", "逾期加收", "謝謝合作"})
            << QStringList{"請準時繳費", "逾期加收", "謝謝合作", "", "", "", "", ""}
            << Cp950_Lines({"請準時繳費", "逾期加收", "謝謝合作", "", "", "", "", ""});
        // One text for each box in file order. The seventh has a blank at both ends, to show that
        // neither loading nor saving trims.
        const QStringList full = {
            "r1",           "r2",         "r3",        "h1 hidden", "台北市中山路1號",
            "電話 02-1234", " 帳號 123 ", "繳費通知單"};
        QTest::newRow("nine lines: the ninth is dropped, blanks kept")
            << "REMK.txt" << Cp950_Lines(full + QStringList{"extra"}) << full << Cp950_Lines(full);
        // The two lines read with bare LF ends come back as eight lines with CRLF.
        QTest::newRow("LF line ends read, CRLF written")
            << "remk.txt" << QByteArray("a\nb\n") << QStringList{"a", "b", "", "", "", "", "", ""}
            << Cp950_Lines({"a", "b", "", "", "", "", "", ""});
    }
    void load_and_save() {
        QFETCH(QString, file_name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, boxes);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString app_dir = dir.path() + QLatin1Char('/');
        Write_Bytes(app_dir + file_name, content);

        FrmKP63371 form(app_dir, /*show_title=*/false);
        for (int i = 0; i < 8; ++i) QCOMPARE(Box_Text(form, kBoxes[i]), boxes[i]);
        Press_Save(form);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // Read back under the name it was created with, so the save must go to the existing file
        // whatever its case.
        QCOMPARE(Read_Bytes(app_dir + file_name), saved);
    }

    // A hidden box still holds its line from the file. If saving skipped hidden boxes, the fourth
    // and eighth lines would be lost each time the campus data is edited.
    void hidden_boxes_survive_a_save() {
        QTemporaryDir dir;
        const QString app_dir = dir.path() + QLatin1Char('/');
        Write_Bytes(app_dir + "REMK.TXT",
                    Cp950_Lines({"", "", "", "隱藏首行", "", "", "", "標題"}));
        FrmKP63371 form(app_dir, /*show_title=*/false);
        // Children of a window that is not shown report themselves as invisible, so the checks
        // below mean something only after this.
        form.show();
        QVERIFY(!form.findChild<QLineEdit*>("txtTitle")->isVisible());
        QVERIFY(!form.findChild<QLineEdit*>("txtHEAD_1")->isVisible());
        form.findChild<QLineEdit*>("txtREMK_1")->setText("新附註");
        Press_Save(form);
        QCOMPARE(Read_Bytes(app_dir + "REMK.TXT"),
                 Cp950_Lines({"新附註", "", "", "隱藏首行", "", "", "", "標題"}));
    }

    void title_shown_for_the_plain_three_part_form() {
        QTemporaryDir dir;
        FrmKP63371 form(dir.path() + "/", /*show_title=*/true);
        form.show();
        QVERIFY(form.findChild<QLineEdit*>("txtTitle")->isVisible());
        // show_title brings back the title only; the first heading stays hidden either way.
        QVERIFY(!form.findChild<QLineEdit*>("txtHEAD_1")->isVisible());
    }

    void without_the_file_nothing_is_written() {
        QTemporaryDir dir;
        const QString app_dir = dir.path() + QLatin1Char('/');
        FrmKP63371 form(app_dir, true);
        for (const QString& name : kBoxes) QCOMPARE(Box_Text(form, name), QString());
        form.findChild<QLineEdit*>("txtREMK_1")->setText("typed");
        // Called directly first, to see the error code that the button turns into a message.
        const kp::Status saved = form.Save_Campus_Info();
        QVERIFY(!saved && saved.error().code == kp::ErrorCode::NothingToDo);
        // Has to exist before the button is pressed, in order to catch the message.
        MessageCapture capture;
        Press_Save(form);
        // The form closes as accepted even though nothing was saved; otherwise, with saving the
        // only way out, a user without the file could not leave.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(capture.messages().size(), std::size_t{1});
        QCOMPARE(capture.messages()[0].text, QStringLiteral("找不到 REMK.TXT，園所資訊未存檔。"));
        // Hidden files are listed too, so a leftover temporary file would also be found.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void only_the_save_button_closes() {
        QTemporaryDir dir;
        FrmKP63371 form(dir.path() + "/", false);
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // close() answers false when the window refuses the close event.
        QVERIFY(!form.close());
        // Escape normally rejects a QDialog, a path separate from the close button, and must be
        // blocked as well.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        Press_Save(form);
        QVERIFY(!form.isVisible());
    }

    void enter_moves_through_the_remark_lines() {
        QTemporaryDir dir;
        FrmKP63371 form(dir.path() + "/", false);
        form.show();
        // Keyboard focus is only given within the active window, so the focus checks must wait for
        // it.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* first = form.findChild<QLineEdit*>("txtREMK_1");
        first->setText("abc");
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        // Entering a box selects its text, so that typing replaces it. Focus and selection may
        // settle only in the event loop, hence the QTRY forms.
        QTRY_COMPARE(first->selectedText(), QStringLiteral("abc"));
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(form.findChild<QLineEdit*>("txtREMK_2")->hasFocus());
        QTest::keyClick(form.findChild<QLineEdit*>("txtREMK_2"), Qt::Key_Down);
        QTRY_VERIFY(form.findChild<QLineEdit*>("txtREMK_3")->hasFocus());
        QTest::keyClick(form.findChild<QLineEdit*>("txtREMK_3"), Qt::Key_Up);
        QTRY_VERIFY(form.findChild<QLineEdit*>("txtREMK_2")->hasFocus());
        QVERIFY(form.isVisible());  // Enter does not press a default button
    }

    void boxes_lie_over_the_picture() {
        QTemporaryDir dir;
        FrmKP63371 form(dir.path() + "/", true);
        const QRect picture(QPoint(0, 0), kp::notice::ReceiptLayout::kSize);
        QCOMPARE(form.size(), picture.size());
        for (const QString& name : kBoxes) {
            auto* box = form.findChild<QLineEdit*>(name);
            // Compares the box's position within its parent with the picture's area, which starts
            // at the form's corner.
            QVERIFY2(picture.contains(box->geometry()), qPrintable(name));
            // The limit is read from the platform's typing limit and is 50 for each box, hidden
            // ones included.
            QCOMPARE(kp::platform::Typing_Limit(box), 50);
        }
        // The picture is drawn, not blank: the red caption and the white patch are there.
        const QImage image = kp::notice::Draw_Sample_Receipt();
        QCOMPARE(image.size(), picture.size());
        const QRect patch = kp::notice::ReceiptLayout::kRightPatch;
        // Two pixels in from the bottom right corner, clear of the edge and away from the caption.
        QCOMPARE(image.pixelColor(patch.right() - 2, patch.bottom() - 2), QColor(Qt::white));
        bool red = false;
        // Looks for the caption in the top left 200 by 28 pixels of the patch and stops at the
        // first hit.
        for (int x = patch.left(); x < patch.left() + 200 && !red; ++x)
            for (int y = patch.top(); y < patch.top() + 28 && !red; ++y) {
                const QColor c = image.pixelColor(x, y);
                // Wide limits instead of an exact colour, as smoothed letter edges mix the red
                // with the background.
                red = c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
        QVERIFY(red);
    }
};

// The cases create widgets, so they need the application object that this macro sets up.
QTEST_MAIN(TestCampusForm)
#include "test_campus_form.moc"

// frmKP63370 on a fixture database over ODBC: the load sequence, the month list, the student
// query into the grid and its marks, clearing, the printed-form options, the notice messages
// with the maintenance program, the date checks and the special edition.

#include "notice/forms/frm_kp63370.h"
#include "platform/report/report_engine.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/typing_limit.h"
#include "shared/base/messages.h"
#include "shared/base/text_files.h"
#include "shared/data/program_context.h"
#include "shared/ui/code_picker.h"
#include "tests/platform/workdb/sqlite_reader.h"
#include "tests/support/test_program.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

using kp::MessageCapture;
using kp::notice::FrmKP63370;
using kp::test::Backend;
using kp::test::TestProgram;

namespace {

const QDate kToday(2024, 3, 15);

// Campus A: eight students on the roll in 大象班 (C01) for 2024-03, the first also in the
// talent class C02 (type 2); one student off the roll; a February-only student; campus B.
QString Student_Rows() {
    // The extra rows are the ones a wrong filter would let through. A00009 has a fee in 202403 but
    // status 2, A00010 has one only in 202402, and campus B reuses the number A00001, so a query
    // that forgets the campus would bring in 別校生. A00001 has two fee rows in 202403, under C01 and
    // C02, which is what separates the merged from the separate listing.
    QString rows = QStringLiteral(
        "INSERT INTO KPM02 VALUES ('A', 'C01', '01', '2024', '大象班', '1', '1');"
        "INSERT INTO KPM02 VALUES ('A', 'C02', '02', '2024', '才藝班', '2', '1');"
        "INSERT INTO KPM01 VALUES ('A', 'A00009', '張離園', 'Gone', '0299', '2');"
        "INSERT INTO KPT08 VALUES ('A', 'C01', 'A00009', '202403', '01', '2', 5000, NULL);"
        "INSERT INTO KPM01 VALUES ('A', 'A00010', '二月生', 'Feb', '0210', '1');"
        "INSERT INTO KPT08 VALUES ('A', 'C01', 'A00010', '202402', '01', '2', 5000, NULL);"
        "INSERT INTO KPT08 VALUES ('A', 'C02', 'A00001', '202403', '02', '1', 1200, NULL);"
        "INSERT INTO KPM01 VALUES ('B', 'A00001', '別校生', 'Other', '0200', '1');"
        "INSERT INTO KPT08 VALUES ('B', 'C01', 'A00001', '202403', '01', '2', 5000, NULL);");
    const QStringList names = {"王小明", "李美美", "林大同", "陳小華",
                               "黃安安", "吳佳佳", "周明明", "鄭好好"};
    for (int i = 0; i < names.size(); ++i) {
        // Width 5, base 10, filled with zeros: i = 0 gives A00001 and i = 7 gives A00008.
        const QString no = QStringLiteral("A%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        // The first arg() call fills %1 and %2 in one pass, both uses of %1 included; the second
        // fills the lowest marker left, %3. For i = 0 that yields 'Kid 1' and the telephone '021'.
        rows += QStringLiteral(
                    "INSERT INTO KPM01 VALUES ('A', '%1', '%2', 'Kid %3', '02%3', '1');"
                    "INSERT INTO KPT08 VALUES ('A', 'C01', '%1', '202403', '01', '2', 5000, NULL);")
                    .arg(no, names[i])
                    .arg(i + 1);
    }
    return rows;
}

QString Message_Rows() {
    // Code 01 has NULL as its second line, so a loader that skips it would move 第三行 up one box.
    // Code 02 has a single line, which shows whether a shorter message wipes the rest of a longer
    // one.
    return QStringLiteral(
        "INSERT INTO KPC09 VALUES ('01', '三行', 1, '第一行');"
        "INSERT INTO KPC09 VALUES ('01', '三行', 2, NULL);"
        "INSERT INTO KPC09 VALUES ('01', '三行', 3, '第三行');"
        "INSERT INTO KPC09 VALUES ('02', '一行', 1, '只有一行');");
}

// Looks a control up by object name and type. A miss ends the whole run through qFatal with the
// name, so callers may use the pointer without a test of their own.
template <class W>
W* Child(const QWidget& form, const QString& name) {
    W* widget = form.findChild<W*>(name);
    if (!widget) qFatal("no control %s", qPrintable(name));
    return widget;
}

// Reads one column from row 1 down, leaving out the heading in row 0, so the list has Rows() - 1
// entries. A grid without results gives one empty text, not an empty list.
QStringList Column(const kp::platform::FlexGrid& grid, int col) {
    QStringList cells;
    for (int r = 1; r < grid.Rows(); ++r) cells << grid.Text_Matrix(r, col);
    return cells;
}

// Collects the ten message boxes, txtFEE_REMK_DESC(0) to (9), in order. The result has ten entries
// even when the boxes are empty, so expected lists go through Padded or are written as
// QStringList(10).
QStringList Lines(const FrmKP63370& form) {
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << Child<QLineEdit>(form, QStringLiteral("txtFEE_REMK_DESC(%1)").arg(i))->text();
    return lines;
}

// Works on its own copy and fills it with empty texts up to ten entries; a longer list comes back
// as it is.
QStringList Padded(QStringList lines) {
    while (lines.size() < 10) lines << QString();
    return lines;
}

// Gives the field the focus and waits until it has it before moving on: a field that never had the
// focus gets no focus-out event, so its check on leaving would not run. The events still queued
// are then handled before the caller compares.
void Leave(QWidget* field, QWidget* next) {
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    next->setFocus();
    QCoreApplication::processEvents();
}

// The raw text layer of a PDF, as a clerk searching or copying it gets it.
QString Raw_Pdf_Text(const QString& pdf) {
    QProcess pdftotext;
    // "-raw" keeps the text in content order, and the final "-" sends it to standard output, where
    // it is read as UTF-8.
    pdftotext.start("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"});
    // A tool that cannot be started or is not done within 30 seconds gives an empty text, so the
    // caller's contains() checks fail instead of the run hanging.
    if (!pdftotext.waitForFinished(30000)) return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Presses 確定 of the margins dialog once it is shown, after typing the four margins when given.
void Accept_Margins_When_Shown(const QStringList& margins = {}) {
    // The zero timer fires in the event loop of the modal dialog, so this has to be called before
    // the print that opens it, once for each print. The margins are captured by value because this
    // function has returned by then.
    QTimer::singleShot(0, [margins] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("邊界設定"));
        if (!margins.isEmpty()) {
            // The boxes are disabled while the default is ticked, so it is cleared first. setText
            // puts the values in directly, with no focus change; a list that is not empty must
            // hold four texts in the order top, left, right, bottom.
            dialog->findChild<QCheckBox*>("chkDefault")->click();
            const char* boxes[] = {"txtTop", "txtLeft", "txtRight", "txtBottom"};
            for (int i = 0; i < 4; ++i)
                dialog->findChild<QLineEdit*>(boxes[i])->setText(margins[i]);
        }
        dialog->findChild<QPushButton*>("cmdOK")->click();
    });
}

// The fixture program and a loaded form on it.
struct Fixture {
    // Declared ahead of the form, so the form is destroyed first and the program with its database
    // outlives it.
    std::unique_ptr<TestProgram> program;
    std::unique_ptr<FrmKP63370> form;
    // A fresh folder for each fixture, removed with it, so work tables and exported PDFs do not
    // carry over to the next test.
    QTemporaryDir drive_c;

    // Brings up the program, then the form, and returns once the window is exposed, so that
    // isVisible() and the geometry mean something. On false, form may still be null; tests wrap
    // the call in QVERIFY and reach Form() and Grid() only after true.
    bool Start(const QString& rows, const TestProgram::Options& options = {}) {
        // Set before the program and the form exist, so that the work database is made under this
        // folder, as dururuvad/Data.Mdb, and not on a real drive.
        qputenv("KP_DRIVE_C", drive_c.path().toUtf8());
        auto started = TestProgram::Start(Backend::Sqlite, rows, options);
        if (!started) {
            // The reason goes to the test log, since the caller sees only false.
            qWarning("%s", qPrintable(started.error().message));
            return false;
        }
        program = std::move(started).value();
        form = std::make_unique<FrmKP63370>();
        // The day is passed in, so the month list and the print date do not depend on the clock of
        // the machine.
        form->Form_Load(kToday);
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }
    FrmKP63370& Form() { return *form; }
    kp::platform::FlexGrid& Grid() { return *form->grdKP63370(); }
    QString Exe_Dir() const { return program->Tree().Exe_Dir(); }
};

}  // namespace

class TestNoticeForm : public QObject {
    Q_OBJECT
private slots:
    void load_sets_the_design_state() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows() + Message_Rows()));
        FrmKP63370& form = f.Form();
        QCOMPARE(form.windowTitle(), QStringLiteral("學生繳費通知單列印"));
        QVERIFY(Child<QRadioButton>(form, "optTYPE_4")->isChecked());
        QVERIFY(Child<QRadioButton>(form, "optTOGETHER_Y")->isChecked());
        QVERIFY(Child<QRadioButton>(form, "chkON_DUTY")->isChecked());
        QVERIFY(Child<QCheckBox>(form, "chkFEE_WAY_1")->isChecked());
        QVERIFY(Child<QCheckBox>(form, "chkFEE_WAY_2")->isChecked());
        QVERIFY(!Child<QCheckBox>(form, "chkPREPAY")->isVisible());
        QVERIFY(!Child<QCheckBox>(form, "chkPREPAY")->isChecked());
        QVERIFY(!Child<QCheckBox>(form, "chkTYPE_5")->isVisible());
        QVERIFY(!Child<QGroupBox>(form, "frmII")->isVisible());
        QVERIFY(!Child<QLineEdit>(form, "txtFEE_YM_ST")->isVisible());
        QVERIFY(!Child<QLineEdit>(form, "txtCLASS_KEY")->isVisible());
        QVERIFY(!Child<QWidget>(form, "picBrn")->isVisible());
        // The telephone box lies beyond the right edge of its frame.
        auto* tel = Child<QLineEdit>(form, "txtCONT_TEL_H_1");
        // isVisible() would still be true for a control placed past the edge of its parent, so its
        // position is compared with the width instead.
        QVERIFY(tel->x() >= tel->parentWidget()->width());
        QCOMPARE(kp::platform::Typing_Limit(tel), 20);

        auto* head = Child<QComboBox>(form, "cboHEAD");
        QVERIFY(head->isVisible() && Child<QLabel>(form, "labhead")->isVisible());
        QCOMPARE(head->count(), 4);
        QCOMPARE(head->itemText(3), QStringLiteral("月費/才藝費"));
        QCOMPARE(head->currentText(), QString());
        // 三聯單(套): category and messages, no due date.
        QVERIFY(Child<QPushButton>(form, "cmdLOGO")->isVisible());
        QVERIFY(!Child<QLineEdit>(form, "txtFEE_DUE_DATE")->isVisible());
        QVERIFY(Child<QGroupBox>(form, "Frame6")->isVisible());
        // Two codes plus the empty item at the end make three. Index -1 means nothing has been
        // chosen yet, which is not the same as choosing the empty item at index 2; the maintenance
        // tests rely on that difference.
        QCOMPARE(Child<QComboBox>(form, "cboFEE_REMK_CODE")->count(), 3);
        QCOMPARE(Child<QComboBox>(form, "cboFEE_REMK_CODE")->currentIndex(), -1);
        // The work tables were made under the folder that stands for C:.
        QVERIFY(QFile::exists(f.drive_c.path() + "/dururuvad/Data.Mdb"));
        // One empty data row before any query.
        QCOMPARE(f.Grid().Rows(), 2);
        QCOMPARE(f.Grid().Cols(), 6);
    }

    // At twice the design size every control doubles; the telephone box stays out of sight.
    void double_size_keeps_the_layout() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        FrmKP63370& form = f.Form();
        // Gives the first layout time to settle, as the sizes taken below are the base for each
        // later comparison.
        QTest::qWait(50);
        auto* frame1 = Child<QWidget>(form, "Frame1");
        auto* grid = f.form->grdKP63370();
        auto* tel = Child<QLineEdit>(form, "txtCONT_TEL_H_1");
        const QRect frame_before = frame1->geometry(), grid_before = grid->geometry();
        const int column_before = grid->Col_Width(3);
        const QSize area_before = form.Central_Area()->size();
        form.resize(form.size() * 2);
        // Polled, because the layout may follow the resize a little later; the checks below read
        // the sizes once and depend on this one having passed.
        QTRY_COMPARE(frame1->width(), frame_before.width() * 2);
        // Heights follow the central area, which grows more than the window: no empty band
        // is left above the status bar.
        const double fy = double(form.Central_Area()->height()) / area_before.height();
        QVERIFY(std::abs(frame1->height() - frame_before.height() * fy) <= 1);
        QVERIFY(std::abs(grid->x() - grid_before.x() * 2) <= 1);
        QVERIFY(std::abs(grid->width() - grid_before.width() * 2) <= 1);
        QVERIFY(std::abs(grid->Col_Width(3) - column_before * 2) <= 1);
        QVERIFY(tel->x() >= frame1->width());
        // Only direct children are taken, because geometry() is relative to the parent and a
        // deeper widget would be measured in the wrong frame. The telephone box is excluded since
        // it has to lie outside.
        for (QWidget* control : frame1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control != tel && control->objectName() != "Label7")
                QVERIFY2(frame1->rect().contains(control->geometry()),
                         qPrintable(control->objectName()));
    }

    void month_list_click_and_typing() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        auto* combo = Child<QComboBox>(f.Form(), "cboFEE_YM_ST");
        auto* copy = Child<QLineEdit>(f.Form(), "txtFEE_YM_ST");
        // The list starts at 112/08, seven months before the fixed day: August to December take
        // indexes 0 to 4, January is 5, February 6 and March 7, the one selected at load. Index 9
        // is therefore 113/05.
        QCOMPARE(combo->count(), 15);
        QCOMPARE(combo->itemText(0), QStringLiteral("112/08"));
        QCOMPARE(combo->currentIndex(), 7);
        QCOMPARE(combo->currentText(), QStringLiteral("113/03"));
        QCOMPARE(copy->text(), QStringLiteral("113/03"));

        combo->setCurrentIndex(9);
        // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user,
        // so the test emits it itself to reach the form's handler.
        emit combo->activated(9);  // a pick from the list
        QCOMPARE(copy->text(), QStringLiteral("113/05"));

        // Typed text stays a draft: the hidden copy keeps 113/05 until the focus leaves the combo.
        // Then 11303 is formatted to 113/03 and both agree again.
        combo->setEditText(QStringLiteral("11303"));
        QCOMPARE(copy->text(), QStringLiteral("113/05"));
        Leave(combo, Child<QLineEdit>(f.Form(), "txtNAME_CHI"));
        QCOMPARE(combo->currentText(), QStringLiteral("113/03"));
        QCOMPARE(copy->text(), QStringLiteral("113/03"));
    }

    // Merged, A00001 appears once although it has fees in two classes. Separate, it comes back as
    // a ninth row with C02, after all the C01 rows, so the rows are ordered by class before
    // student. A00009, A00010 and the campus B student must be missing from both.
    void query_fills_the_grid_data() {
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QStringList>("students");
        QTest::addColumn<QStringList>("classes");
        const QStringList eight = {"A00001", "A00002", "A00003", "A00004",
                                   "A00005", "A00006", "A00007", "A00008"};
        QTest::newRow("merged: once per student") << true << eight << QStringList(8, "C01");
        QTest::newRow("separate: once per class")
            << false << eight + QStringList{"A00001"} << QStringList(8, "C01") + QStringList{"C02"};
    }
    void query_fills_the_grid() {
        QFETCH(bool, merged);
        QFETCH(QStringList, students);
        QFETCH(QStringList, classes);
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        Child<QRadioButton>(f.Form(), merged ? "optTOGETHER_Y" : "optTOGETHER_N")->setChecked(true);
        // Marks the empty row before the query, so the check on column 1 below can tell a refilled
        // grid from one that kept its old mark.
        f.Grid().Set_Text_Matrix(1, 1, "v");
        Child<QPushButton>(f.Form(), "cmdQuery")->click();
        QVERIFY(f.Form().isEnabled());
        QCOMPARE(Column(f.Grid(), 4), students);
        QCOMPARE(Column(f.Grid(), 2), classes);
        QCOMPARE(Column(f.Grid(), 1), QStringList(students.size()));  // the old mark is gone
        // Column 0 is expected to number the rows from 1 without gaps, whichever way the students
        // are listed.
        QStringList numbers;
        for (int r = 1; r <= students.size(); ++r) numbers << QString::number(r);
        QCOMPARE(Column(f.Grid(), 0), numbers);
        QCOMPARE(f.Grid().Text_Matrix(1, 3), QStringLiteral("大象班"));
        QCOMPARE(f.Grid().Text_Matrix(1, 5), QStringLiteral("王小明"));
        QCOMPARE(f.Grid().Row(), 1);
        const QColor background = QApplication::palette().color(QPalette::Base);
        for (int r = 1; r < f.Grid().Rows(); ++r)
            QCOMPARE(f.Grid().Cell_Back_Color(r, 1), background);
    }

    void query_from_menu_and_toolbar_key() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        // The name criterion matches any part of the name: 美美 finds only 李美美, while 小 finds 王小明
        // and 陳小華, numbers A00001 and A00004. The menu and the toolbar key have to lead to the
        // same query.
        Child<QLineEdit>(f.Form(), "txtNAME_CHI")->setText("美美");
        f.Form().mnuQuery()->trigger();
        QCOMPARE(Column(f.Grid(), 4), QStringList{"A00002"});
        Child<QLineEdit>(f.Form(), "txtNAME_CHI")->setText("小");
        f.Form().Dispatch_Toolbar_Key("Query");
        QCOMPARE(Column(f.Grid(), 4), QStringList({"A00001", "A00004"}));
    }

    void empty_result_gives_one_empty_row_that_never_prints() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        Child<QLineEdit>(f.Form(), "txtNAME_CHI")->setText("沒有這個人");
        MessageCapture messages;
        Child<QPushButton>(f.Form(), "cmdQuery")->click();
        // Finding nobody is not an error: no message comes, only the grid with its heading and one
        // empty row.
        QVERIFY(messages.messages().empty());
        QCOMPARE(f.Grid().Rows(), 2);
        QCOMPARE(Column(f.Grid(), 0), QStringList{""});
        Child<QPushButton>(f.Form(), "cmdSel_All")->click();
        QCOMPARE(f.Grid().Text_Matrix(1, 1), QStringLiteral("v"));
        // 全選 does put a mark in the empty row, yet the row is not counted. A row needs more than
        // the mark to print; a test further down fills just the mark and the class code, and those
        // rows do count.
        QCOMPARE(f.Form().Notice_Inputs().Print_Count, 0);
        f.Form().mnuPrint()->trigger();
        QCOMPARE(messages.messages().size(), std::size_t(1));
        QCOMPARE(messages.messages()[0].text, QStringLiteral("請先選取要列印的學生！"));
        QCOMPARE(messages.messages()[0].title, QStringLiteral("檢查"));
    }

    void without_campus_and_criteria_the_grid_keeps_its_rows() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        Child<QPushButton>(f.Form(), "cmdQuery")->click();
        Child<QPushButton>(f.Form(), "cmdSel_All")->click();
        // Taken while all eight rows are ticked, so the comparison after the refused query shows
        // that neither rows nor marks were touched.
        const QStringList marks = Column(f.Grid(), 1);
        // Without the campus nothing narrows the query except the month filled in at load, and the
        // message shows that the month alone does not count as a criterion.
        kp::Context().Branch.clear();
        MessageCapture messages;
        Child<QPushButton>(f.Form(), "cmdQuery")->click();
        QCOMPARE(messages.messages().size(), std::size_t(1));
        QCOMPARE(messages.messages()[0].text, QStringLiteral("請先輸入查詢條件！"));
        QCOMPARE(messages.messages()[0].title, QStringLiteral("學生繳費通知單列印"));
        QCOMPARE(messages.messages()[0].icon, kp::MessageIcon::Exclamation);
        QCOMPARE(Column(f.Grid(), 1), marks);
        QVERIFY(f.Form().isEnabled());
    }

    void a_failing_query_leaves_no_stale_rows() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        Child<QPushButton>(f.Form(), "cmdQuery")->click();
        Child<QPushButton>(f.Form(), "cmdSel_All")->click();
        // Removing the fee table makes the next query fail in the database. Unlike a query refused
        // for want of criteria, this one has to empty the grid: rows left from the earlier query,
        // still ticked, could otherwise be printed.
        QVERIFY(f.program->Database().Execute("DROP TABLE KPT08").ok());
        MessageCapture messages;
        Child<QPushButton>(f.Form(), "cmdQuery")->click();
        QCOMPARE(messages.messages().size(), std::size_t(1));
        QCOMPARE(messages.messages()[0].title, QStringLiteral("學生繳費通知單列印"));
        QCOMPARE(f.Grid().Rows(), 2);
        QCOMPARE(f.Form().Notice_Inputs().Print_Count, 0);
        QVERIFY(f.Form().isEnabled());
    }

    void marks_by_click_drag_and_buttons() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        Child<QPushButton>(f.Form(), "cmdQuery")->click();
        kp::platform::FlexGrid& grid = f.Grid();
        QCOMPARE(grid.Rows(), 9);
        QWidget* viewport = grid.viewport();
        // The model does not hold the heading, so grid row 4 is model row 3. visualRect answers in
        // viewport coordinates, which is why the mouse events go to the viewport and not to the
        // grid.
        auto center = [&](int row) {
            return grid.visualRect(grid.model()->index(row - 1, 3)).center();
        };
        // A click toggles one row.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, center(4));
        QCOMPARE(Column(grid, 1), QStringList({"", "", "", "v", "", "", "", ""}));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, center(4));
        QCOMPARE(Column(grid, 1), QStringList(8));
        // A drag over rows 3 to 6 marks them all and clears none.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, center(4));
        // Together with the click on row 4 this sets up both cases for the drag: a marked row
        // inside the range, which must not be toggled off, and one outside it, which must stay as
        // it is.
        grid.Set_Text_Matrix(8, 1, "v");
        QTest::mousePress(viewport, Qt::LeftButton, {}, center(3));
        QTest::mouseMove(viewport, center(5));
        QTest::mouseMove(viewport, center(6));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, center(6));
        // Row() stays where the button went down and RowSel() follows the mouse, so the two ends
        // give the range from 3 to 6.
        QCOMPARE(grid.Row(), 3);
        QCOMPARE(grid.RowSel(), 6);
        QCOMPARE(Column(grid, 1), QStringList({"", "", "v", "v", "v", "v", "", "v"}));
        // The same range dragged upwards.
        f.Form().Toggle_Grid_Mark(&grid, 1);
        QCOMPARE(Column(grid, 1), QStringList({"", "", "v", "v", "v", "v", "", "v"}));
        // With the heading as the current row the call must do nothing, or the column title 選擇
        // would be overwritten.
        grid.Set_Row(0);
        f.Form().Toggle_Grid_Mark(&grid, 1);
        QCOMPARE(grid.Text_Matrix(0, 1), QStringLiteral("選擇"));

        // Rows 3, 4, 5, 6 and 8 are marked, which makes five.
        QCOMPARE(f.Form().Notice_Inputs().Print_Count, 5);
        Child<QPushButton>(f.Form(), "cmdSel_None")->click();
        QCOMPARE(Column(grid, 1), QStringList(8));
        Child<QPushButton>(f.Form(), "cmdSel_All")->click();
        QCOMPARE(Column(grid, 1), QStringList(8, "v"));
        QCOMPARE(f.Form().Notice_Inputs().Print_Count, 8);
    }

    // "..." opens the class picker on the classes of the chosen roll status; 確定 fills the
    // criterion, which the next query filters on.
    void class_picker_fills_the_criterion() {
        Fixture f;
        // C09 has status 2 and so belongs to the other roll choice. It must be absent from the
        // first list and stand alone in the second.
        QVERIFY(f.Start(Student_Rows() +
                        "INSERT INTO KPM02 VALUES ('A', 'C09', '09', '2022', '舊班', '1', '2');"));
        FrmKP63370& form = f.Form();
        Child<QPushButton>(form, "cmdSELECT(0)")->click();
        kp::ui::CodePicker* picker = form.picBrn();
        QVERIFY(picker->isVisible());
        // The picker opens inside the form and is no modal dialog, so the frame behind it is
        // disabled to keep the criteria from changing until 確定 or cancel enables it again.
        QVERIFY(!Child<QWidget>(form, "Frame1")->isEnabled());
        QCOMPARE(Column(*picker->grdBrn(), 1), QStringList({"C01", "C02"}));
        // In the picker column 0 takes the mark and column 1 holds the code, so row 2 is C02. The
        // code goes to the hidden txtCLASS_KEY and the name to the visible box.
        picker->grdBrn()->Set_Text_Matrix(2, 0, "v");
        picker->cmdOk()->click();
        QVERIFY(!picker->isVisible());
        QVERIFY(Child<QWidget>(form, "Frame1")->isEnabled());
        QCOMPARE(Child<QLineEdit>(form, "txtCLASS_KEY")->text(), QStringLiteral("C02"));
        QCOMPARE(Child<QPlainTextEdit>(form, "txtCLASS_NAME_CHI")->toPlainText(),
                 QStringLiteral("才藝班"));
        Child<QPushButton>(form, "cmdQuery")->click();
        QCOMPARE(Column(f.Grid(), 4), QStringList{"A00001"});

        Child<QRadioButton>(form, "chkOFF_DUTY")->setChecked(true);
        Child<QPushButton>(form, "cmdSELECT(0)")->click();
        QCOMPARE(Column(*picker->grdBrn(), 1), QStringList{"C09"});
        // Cancelling leaves the criterion of the earlier choice in place, even though C02 is not
        // in the list now shown.
        picker->cmdCANCEL()->click();
        QCOMPARE(Child<QLineEdit>(form, "txtCLASS_KEY")->text(), QStringLiteral("C02"));
    }

    void clearing_keeps_options_and_the_message_code() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows() + Message_Rows()));
        FrmKP63370& form = f.Form();
        auto* code = Child<QComboBox>(form, "cboFEE_REMK_CODE");
        code->setCurrentIndex(0);
        // Fills the lines first, so that the check after clearing shows them being emptied and not
        // merely never filled.
        emit code->activated(0);
        QCOMPARE(Lines(form)[0], QStringLiteral("第一行"));
        Child<QLineEdit>(form, "txtFEE_DUE_DATE")->setText("113/03/31");
        Child<QLineEdit>(form, "txtNAME_CHI")->setText("王");
        Child<QLineEdit>(form, "txtCLASS_KEY")->setText("C01");
        Child<QPlainTextEdit>(form, "txtCLASS_NAME_CHI")->setPlainText("大象班");
        Child<QComboBox>(form, "cboHEAD")->setCurrentIndex(1);
        Child<QRadioButton>(form, "optTOGETHER_N")->setChecked(true);
        // Each criterion and option has been given a value by now, and the query confirms that
        // they work before they are cleared.
        Child<QPushButton>(form, "cmdQuery")->click();
        QCOMPARE(Column(f.Grid(), 4), QStringList{"A00001"});

        form.mnuClear()->trigger();
        QCOMPARE(Lines(form), QStringList(10));
        for (const char* box : {"txtFEE_DUE_DATE", "txtNAME_CHI", "txtCLASS_KEY", "txtFEE_YM_ST",
                                "txtSTUD_NO", "txtCONT_TEL_H_1"})
            QCOMPARE(Child<QLineEdit>(form, box)->text(), QString());
        QCOMPARE(Child<QPlainTextEdit>(form, "txtCLASS_NAME_CHI")->toPlainText(), QString());
        QCOMPARE(Child<QComboBox>(form, "cboFEE_YM_ST")->currentText(), QString());
        QCOMPARE(f.Grid().Rows(), 2);
        QCOMPARE(Column(f.Grid(), 4), QStringList{""});
        // The code stays selected while its lines are empty, so list and lines no longer agree.
        // That state is why a second choice of the same code has to refill them.
        QCOMPARE(code->currentIndex(), 0);
        QCOMPARE(code->currentText(), QStringLiteral("三行"));
        QCOMPARE(Child<QComboBox>(form, "cboHEAD")->currentText(), QStringLiteral("月費"));
        QVERIFY(Child<QRadioButton>(form, "optTOGETHER_N")->isChecked());
        // With no month the next query covers every month.
        Child<QPushButton>(form, "cmdQuery")->click();
        // A00010 has a fee only in 202402, so it can appear only when no month restricts the
        // query.
        QVERIFY(Column(f.Grid(), 4).contains("A00010"));
    }

    // 清畫面 empties the lines but keeps the code; choosing that code again, from the list as
    // the clerk does, fills them again.
    void choosing_the_shown_code_again_refills_the_lines() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows() + Message_Rows()));
        FrmKP63370& form = f.Form();
        auto* code = Child<QComboBox>(form, "cboFEE_REMK_CODE");
        // Picks an item with the mouse from the opened list, since emitting the signal by hand
        // would not show that Qt reports a second choice of the item already selected.
        auto choose = [&](int item) {
            code->showPopup();
            QAbstractItemView* list = code->view();
            QTRY_VERIFY(list->isVisible());
            const QPoint at = list->visualRect(list->model()->index(item, 0)).center();
            // Qt ignores a mouse release that comes within the double-click interval after the
            // list opens. Without this wait the click would not count as a choice and the list
            // would stay open.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTRY_VERIFY(!list->isVisible());
        };
        choose(0);
        QCOMPARE(Lines(form), Padded({"第一行", "", "第三行"}));
        form.mnuClear()->trigger();
        QCOMPARE(Lines(form), QStringList(10));
        // The index does not change here, so a handler tied to index changes would stay silent;
        // the refill depends on the form reacting to the choice itself.
        choose(0);
        QCOMPARE(Lines(form), Padded({"第一行", "", "第三行"}));
        form.mnuClear()->trigger();
        // Key events need an active window and a focused combo. F4 then opens the list on the
        // current item and Return chooses it, the same repeated choice made from the keyboard.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        code->setFocus();
        QTRY_VERIFY(code->hasFocus());
        QTest::keyClick(code, Qt::Key_F4);
        QTRY_VERIFY(code->view()->isVisible());
        QTest::keyClick(code->view(), Qt::Key_Return);
        QTRY_VERIFY(!code->view()->isVisible());
        QCOMPARE(Lines(form), Padded({"第一行", "", "第三行"}));
    }

    // What the program puts into boxes with a typing limit reaches the work table and the
    // paper whole: a KPC09 line longer than its line's 20 characters, REMK.TXT lines longer
    // than the campus form's 50 (the hidden header line and the title too) after 存檔離開.
    void program_texts_reach_the_work_table_and_the_paper_whole() {
        const QString message = QStringLiteral("請於期限前繳清-ABCDEFGHIJKLMNOPQR");
        // Seven Chinese characters, a hyphen and eighteen letters make 26, six more than the limit
        // of 20. mid(8) further down is therefore the eighteen letters, including the part a cut
        // would lose.
        QCOMPARE(message.size(), 26);
        const QString filler =
            QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        QStringList campus;
        // The prefix has 4 characters and the filler gives 56, so each line has 60 against a limit
        // of 50. The number in the prefix tells the eight lines apart when their order is
        // compared.
        for (int n = 1; n <= 8; ++n) campus << QStringLiteral("園所%1-").arg(n) + filler.left(56);
        Fixture f;
        QVERIFY(f.Start(
            Student_Rows() + Message_Rows() +
            QStringLiteral("INSERT INTO KPC09 VALUES ('03', '長訊息', 1, '%1');").arg(message)));
        FrmKP63370& form = f.Form();
        QVERIFY(f.program->Tree().Write_Lines("EXEFILE/REMK.TXT", campus).ok());
        Child<QRadioButton>(form, "optTYPE_3")->click();
        QStringList shown;
        // Queued before the click below, which does not return until the dialog is closed. The
        // boxes are read in the order of the lines in REMK.TXT: three notes, four heading lines,
        // then the title. Command4 saves and closes, so the file is written from the same boxes.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            for (const char* box : {"txtREMK_1", "txtREMK_2", "txtREMK_3", "txtHEAD_1", "txtHEAD_2",
                                    "txtHEAD_3", "txtHEAD_4", "txtTitle"})
                shown << dialog->findChild<QLineEdit*>(box)->text();
            dialog->findChild<QPushButton*>("Command4")->click();
        });
        Child<QPushButton>(form, "cmdLOGO")->click();
        QCOMPARE(shown, campus);
        QCOMPARE(kp::Read_Text_Lines(kp::Suite_Path(f.Exe_Dir() + "REMK.TXT")).value(), campus);

        auto* code = Child<QComboBox>(form, "cboFEE_REMK_CODE");
        // Codes 01, 02 and 03 take indexes 0 to 2, with the empty item after them.
        QCOMPARE(code->itemText(2), QStringLiteral("長訊息"));
        code->setCurrentIndex(2);
        emit code->activated(2);
        QCOMPARE(Lines(form), Padded({message}));

        Child<QPushButton>(form, "cmdQuery")->click();
        f.Grid().Set_Text_Matrix(1, 1, "v");
        // The print looks for its template in the report folder of the temporary tree, so the one
        // for optTYPE_3 is copied there first.
        QVERIFY(QFile::copy(QStringLiteral(KP_REPORT_DIR "/KP63370_3.Rpt"),
                            f.program->Tree().Report_Dir() + "KP63370_3.Rpt"));
        const QString pdf = f.drive_c.path() + "/notices.pdf";
        // Sends the finished notice to a file in place of the preview, which makes it readable
        // afterwards; it has to be set before the print.
        QVERIFY(form.CrystalReport1().Set_Export("pdf", pdf).ok());
        Accept_Margins_When_Shown();
        MessageCapture messages;
        form.mnuPrint()->trigger();
        // Writes out whatever was captured before the check, so a failed run shows the text of its
        // message and not only that there was one.
        for (const kp::Message& m : messages.messages()) qWarning("%s", qPrintable(m.text));
        QVERIFY(messages.messages().empty());

        // On this backend the work database is an SQLite file in spite of its .Mdb name, so it can
        // be read directly to see what was stored before any layout took place.
        kp::test::SqliteReader work(f.drive_c.path() + "/dururuvad/Data.Mdb");
        const auto rows = work.Rows(
            "SELECT FEE_REMK_01, REMK_01, REMK_02, REMK_03, HEAD_01, HEAD_02, HEAD_03, HEAD_04 "
            "FROM WK_KP63370_4");
        QCOMPARE(rows.size(), std::size_t(1));
        QStringList stored;
        // NULL gets a text of its own, so a missing value cannot pass for an empty one.
        for (const auto& value : rows[0]) stored << value.value_or("(Null)");
        // The table takes the message and the first seven campus lines. The eighth, the title, is
        // not among the columns read and comes back through Notice_Title().
        QCOMPARE(stored, QStringList{message} + campus.mid(0, 7));
        QCOMPARE(form.Notice_Title(), campus[7]);
        // On paper: the ends that the boxes used to cut.
        const QString text = Raw_Pdf_Text(pdf);
        QVERIFY2(text.contains(message.mid(8)), qPrintable(text.left(600)));
        for (const QString& line : campus) QVERIFY2(text.contains(line.mid(4)), qPrintable(line));
    }

    // The special edition's 經收人 is the clerk's name from the command line, whole.
    void a_long_user_name_reaches_the_receipt_whole() {
        const QString name = QStringLiteral("陳美玲-ChenMeiL");
        // Three Chinese characters, a hyphen and eight letters make 12, two more than the limit of
        // 10 on txtEMP_NAME. The program sets the text itself, so nothing may be cut.
        QCOMPARE(name.size(), 12);
        Fixture f;
        TestProgram::Options options;
        // Only with this school name does the form show the special edition's frame, which holds
        // txtEMP_NAME and the two optTYPE_II buttons.
        options.school_name = kp::notice::kSpecialCampus;
        options.user_name = name;
        QVERIFY(f.Start(Student_Rows(), options));
        FrmKP63370& form = f.Form();
        QCOMPARE(Child<QLineEdit>(form, "txtEMP_NAME")->text(), name);
        // At load optTYPE_4 and optTYPE_II_2 are both checked. A click on a radio button that is
        // already checked still emits clicked, so the form's handler runs and the special edition
        // becomes the one to print.
        Child<QRadioButton>(form, "optTYPE_II_2")->click();
        Child<QPushButton>(form, "cmdQuery")->click();
        f.Grid().Set_Text_Matrix(1, 1, "v");
        QVERIFY(QFile::copy(QStringLiteral(KP_REPORT_DIR "/KP63370_6.Rpt"),
                            f.program->Tree().Report_Dir() + "KP63370_6.Rpt"));
        const QString pdf = f.drive_c.path() + "/receipt.pdf";
        QVERIFY(form.CrystalReport1().Set_Export("pdf", pdf).ok());
        Accept_Margins_When_Shown();
        MessageCapture messages;
        const kp::notice::PrintRunOutcome outcome = form.Print_Run();
        QCOMPARE(int(outcome.end), int(kp::notice::PrintRunEnd::Printed));
        // The name reaches the report as a formula, so it is checked there first and then in the
        // PDF text, where the letters past the limit must be found.
        QCOMPARE(outcome.formulas.at(0), QStringLiteral("EMP_NAME='%1'").arg(name));
        const QString text = Raw_Pdf_Text(pdf);
        QVERIFY2(text.contains(QStringLiteral("ChenMeiL")), qPrintable(text.left(600)));
    }

    // Ticked rows beyond what SORT_NO can number stop the print before any builder runs;
    // 65,536 of them are not taken for none.
    void too_many_ticked_rows_stop_the_print() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        FrmKP63370& form = f.Form();
        kp::platform::FlexGrid& grid = f.Grid();
        // Painting stays off while 65,536 rows are filled, which would otherwise slow the test
        // with repaints.
        grid.Set_Redraw(false);
        grid.Set_Rows(1 + 65536);
        for (int r = 1; r < grid.Rows(); ++r) {
            grid.Set_Text_Matrix(r, 1, "v");
            // The mark alone would leave the row uncounted, as for an empty result; the class code
            // makes it a row that prints.
            grid.Set_Text_Matrix(r, 2, "C01");
        }
        grid.Set_Redraw(true);
        QCOMPARE(form.Notice_Inputs().Print_Count, 65536);
        MessageCapture messages;
        // No answer to the margins dialog is queued here, since the run has to stop before that
        // dialog opens. 65,536 is 2 to the power 16 and would wrap to 0 in a 16-bit count, which
        // is why the full number has to appear in the message.
        const kp::notice::PrintRunOutcome outcome = form.Print_Run();
        QCOMPARE(int(outcome.end), int(kp::notice::PrintRunEnd::TooMany));
        QCOMPARE(messages.messages().size(), std::size_t(1));
        QCOMPARE(
            messages.messages()[0].text,
            QStringLiteral("選取的學生太多（65536 位），一次最多只能列印 32767 位，請分批列印。"));
        QCOMPARE(messages.messages()[0].title, QStringLiteral("檢查"));
        QVERIFY(form.isEnabled());
    }

    // Margins that push the form off the sheet: the clerk is told which side and how far
    // before the preview, which then shows the form as the margins place it.
    void margins_that_push_the_form_off_the_paper_are_named_before_printing() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        FrmKP63370& form = f.Form();
        Child<QRadioButton>(form, "optTYPE_3")->click();
        Child<QPushButton>(form, "cmdQuery")->click();
        f.Grid().Set_Text_Matrix(1, 1, "v");
        QVERIFY(QFile::copy(QStringLiteral(KP_REPORT_DIR "/KP63370_3.Rpt"),
                            f.program->Tree().Report_Dir() + "KP63370_3.Rpt"));
        const QString pdf = f.drive_c.path() + "/notices.pdf";
        QVERIFY(form.CrystalReport1().Set_Export("pdf", pdf).ok());
        // Top 1.5, left 2, right 2 and bottom 1.5. The message has to name only the right and
        // bottom sides with their own amounts.
        Accept_Margins_When_Shown({"1.5", "2", "2", "1.5"});
        MessageCapture messages;
        const kp::notice::PrintRunOutcome outcome = form.Print_Run();
        // The message is a notice and not a refusal: the run still ends as Printed and the PDF is
        // written.
        QCOMPARE(int(outcome.end), int(kp::notice::PrintRunEnd::Printed));
        QCOMPARE(messages.messages().size(), std::size_t(1));
        QCOMPARE(messages.messages()[0].text,
                 QStringLiteral("版面超出紙張：右側超出 0.94 公分，下側超出 0.40 公分；"
                                "超出的部分不會印出，請調整邊界。"));
        QVERIFY(QFile::exists(pdf));

        // The template's own margins keep the form on the sheet: nothing to say.
        Accept_Margins_When_Shown();
        // Drops the message of the first run, so that the empty list below speaks for the second
        // run alone. That run opens its own margins dialog and so needed its own queued answer.
        messages.clear();
        QCOMPARE(int(form.Print_Run().end), int(kp::notice::PrintRunEnd::Printed));
        QVERIFY(messages.messages().empty());
    }

    void due_date_file_read_at_load() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        QCOMPARE(Child<QLineEdit>(f.Form(), "txtFEE_DUE_DATE")->text(), QString());
        QVERIFY(
            f.program->Tree().Write_Lines("EXEFILE/DUE_DATE.TXT", {"113/04/10", "ignored"}).ok());
        // The file is read at load, so a second form on the same program is needed to see it; the
        // first was loaded while there was no file and shows an empty box.
        FrmKP63370 again;
        again.Form_Load(kToday);
        QCOMPARE(Child<QLineEdit>(again, "txtFEE_DUE_DATE")->text(), QStringLiteral("113/04/10"));
        QVERIFY(again.Save_Due_Date().ok());
        // Only the first line is taken at load, and saving writes the date alone, so the second
        // line is gone afterwards.
        QCOMPARE(kp::Read_Text_Lines(kp::Suite_Path(f.Exe_Dir() + "DUE_DATE.TXT")).value(),
                 QStringList{"113/04/10"});
    }

    void special_edition_at_load() {
        Fixture f;
        TestProgram::Options options;
        options.school_name = kp::notice::kSpecialCampus;
        QVERIFY(f.Start(Student_Rows(), options));
        FrmKP63370& form = f.Form();
        QVERIFY(Child<QGroupBox>(form, "frmII")->isVisible());
        QCOMPARE(Child<QLineEdit>(form, "txtEMP_NAME")->text(), QStringLiteral("測試員"));
        // Comes from the day handed to Form_Load, 2024-03-15, written in the local year count.
        QCOMPARE(Child<QLineEdit>(form, "txtPrintDate")->text(), QStringLiteral("113/03/15"));
        QCOMPARE(Child<QLineEdit>(form, "txtTitle")->text(), QString());
        QVERIFY(!Child<QLineEdit>(form, "txtTitle")->isVisible());
        QVERIFY(Child<QRadioButton>(form, "optTYPE_II_2")->isChecked());
        // Both groups hold a checked button after loading, so the buttons do not exclude each
        // other until one of them is clicked.
        QVERIFY(Child<QRadioButton>(form, "optTYPE_4")->isChecked());
        QCOMPARE(kp::platform::Typing_Limit(Child<QLineEdit>(form, "txtEMP_NAME")), 10);
    }

    void option_clicks_arrange_the_controls() {
        Fixture f;
        TestProgram::Options options;
        options.school_name = kp::notice::kSpecialCampus;
        QVERIFY(f.Start(Student_Rows(), options));
        FrmKP63370& form = f.Form();
        auto shown = [&](const char* name) { return Child<QWidget>(form, name)->isVisible(); };

        // This choice needs neither messages, due date, logo nor heading, so those controls go and
        // chkTYPE_5 appears. The clicks that follow have to bring back whatever the next choice
        // needs, which is why they run on one form in sequence.
        Child<QRadioButton>(form, "optTYPE_5")->click();
        QVERIFY(shown("chkTYPE_5"));
        QVERIFY(!shown("Frame6") && !shown("cboFEE_REMK_CODE") && !shown("txtFEE_DUE_DATE"));
        QVERIFY(!shown("cmdLOGO") && !shown("cboHEAD"));
        QVERIFY(!Child<QRadioButton>(form, "optTYPE_II_2")->isChecked());

        Child<QRadioButton>(form, "optTYPE_2")->click();
        QVERIFY(!shown("chkTYPE_5"));
        QVERIFY(shown("txtFEE_DUE_DATE") && shown("Label3") && shown("Frame6"));

        Child<QRadioButton>(form, "optTYPE_II_1")->click();
        // Qt does not clear these by itself across the two groups, so the form has to do it. A
        // button left checked here would give Printed_Form_Options() two forms at once.
        for (const char* ordinary :
             {"optTYPE_1", "optTYPE_2", "optTYPE_3", "optTYPE_4", "optTYPE_5"})
            QVERIFY(!Child<QRadioButton>(form, ordinary)->isChecked());
        QVERIFY(shown("txtFEE_DUE_DATE") && shown("Frame6") && shown("cboFEE_REMK_CODE"));
        QVERIFY(shown("Label9") && shown("txtTitle"));
        QVERIFY(!shown("chkTYPE_5"));
        QCOMPARE(form.Printed_Form_Options().optTYPE_II_1, true);

        Child<QRadioButton>(form, "optTYPE_II_2")->click();
        QVERIFY(!shown("Label9") && !shown("txtTitle"));

        Child<QRadioButton>(form, "optTYPE_3")->click();
        QVERIFY(shown("cmdLOGO") && shown("cboHEAD") && !shown("txtFEE_DUE_DATE"));
        QVERIFY(!Child<QRadioButton>(form, "optTYPE_II_1")->isChecked());
        QVERIFY(!Child<QRadioButton>(form, "optTYPE_II_2")->isChecked());
    }

    void message_lines_follow_the_code() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows() + Message_Rows()));
        auto* code = Child<QComboBox>(f.Form(), "cboFEE_REMK_CODE");
        QCOMPARE(code->itemText(0), QStringLiteral("三行"));
        QCOMPARE(code->itemText(2), QString());
        code->setCurrentIndex(0);
        emit code->activated(0);
        // The NULL line comes out as an empty box, and 第三行 stays in the third.
        QCOMPARE(Lines(f.Form()), Padded({"第一行", "", "第三行"}));
        code->setCurrentIndex(1);
        emit code->activated(1);
        // The previous code filled three boxes, so this also checks that the two not used now are
        // emptied.
        QCOMPARE(Lines(f.Form()), Padded({"只有一行"}));
        code->setCurrentIndex(2);
        emit code->activated(2);
        QCOMPARE(Lines(f.Form()), QStringList(10));
    }

    void empty_message_table() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        auto* code = Child<QComboBox>(f.Form(), "cboFEE_REMK_CODE");
        // Even without any code the list keeps its empty item, and choosing it must leave ten
        // empty lines.
        QCOMPARE(code->count(), 1);
        QCOMPARE(code->itemText(0), QString());
        code->setCurrentIndex(0);
        emit code->activated(0);
        QCOMPARE(Lines(f.Form()), QStringList(10));
    }

    // An accepted date is rewritten with slashes, so 1130331 shows as 113/03/31. A refused one
    // stays as typed for correction: 1130230 because February 2024 has 29 days, 113/13/01 because
    // there is no month 13. An empty due date is allowed.
    void date_checks_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::newRow("due date formatted") << "txtFEE_DUE_DATE"
                                            << "1130331"
                                            << "113/03/31"
                                            << "";
        QTest::newRow("due date empty") << "txtFEE_DUE_DATE"
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("due date refused") << "txtFEE_DUE_DATE"
                                          << "1130230"
                                          << "1130230"
                                          << "繳費期限格式錯誤(YYMMDD)";
        QTest::newRow("print date formatted") << "txtPrintDate"
                                              << "1130401"
                                              << "113/04/01"
                                              << "";
        QTest::newRow("print date refused") << "txtPrintDate"
                                            << "113/13/01"
                                            << "113/13/01"
                                            << "列印日期格式錯誤(YYMMDD)";
    }
    void date_checks() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        Fixture f;
        TestProgram::Options options;
        options.school_name = kp::notice::kSpecialCampus;
        QVERIFY(f.Start(Student_Rows(), options));
        // A hidden box cannot take the focus, and this box is hidden for the form chosen at load.
        Child<QRadioButton>(f.Form(), "optTYPE_2")->click();  // shows the due date
        f.Form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.Form()));
        auto* field = Child<QLineEdit>(f.Form(), box);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        field->setText(typed);
        MessageCapture messages;
        // Moving to another box sets off the check. The capture is already in place, so the
        // message is collected there.
        Child<QLineEdit>(f.Form(), "txtEMP_NAME")->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(field->text(), shown);
        if (message.isEmpty()) {
            QVERIFY(messages.messages().empty());
        } else {
            QCOMPARE(messages.messages().size(), std::size_t(1));
            QCOMPARE(messages.messages()[0].text, message);
            QCOMPARE(messages.messages()[0].title, QStringLiteral("注意"));
            // Polled, because the focus may return to the refused box only after the events of the
            // move have been handled.
            QTRY_VERIFY(field->hasFocus());
        }
    }

    void maintenance_program_runs_and_the_code_is_chosen_again() {
#ifdef Q_OS_WIN
        QSKIP("the stand-in maintenance program is a shell script");
#endif
        Fixture f;
        QVERIFY(f.Start(Student_Rows() + Message_Rows()));
        // A stand-in for kp69930: records its command line and adds a line to code 01.
        const QString database = f.program->Database().Connect_String().section('=', -1);
        const QString script = f.Exe_Dir() + "kp69930";
        const QString args_file = f.Exe_Dir() + "args.txt";
        {
            // The inner block closes the file before the program is started: the text is flushed,
            // and a file still open for writing cannot be executed on Linux.
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                QStringLiteral(
                    "#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n"
                    "sqlite3 '%2' \"INSERT INTO KPC09 VALUES ('01', '三行', 4, '第四行')\"\n")
                    .arg(args_file, database)
                    .toUtf8());
            // A newly written file is not executable, and without this right the form could not
            // start it.
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
        auto* code = Child<QComboBox>(f.Form(), "cboFEE_REMK_CODE");
        code->setCurrentIndex(0);
        emit code->activated(0);
        // Returns only after the program has ended, since its argument file and the new database
        // line are read straight away.
        f.Form().Label4_Click();
        QFile args(args_file);
        QVERIFY(args.open(QIODevice::ReadOnly));
        // The script ends each argument with a bar, so this fixes both their number, four, and
        // their order.
        QCOMPARE(QString::fromUtf8(args.readAll()), QStringLiteral("TESTER|測試員|A|測試幼稚園|"));
        QCOMPARE(code->currentIndex(), 0);
        // The chosen code was loaded again from the table, which is why the line added by the
        // script shows without another click.
        QCOMPARE(Lines(f.Form()), Padded({"第一行", "", "第三行", "第四行"}));
    }

    void maintenance_with_no_code_selected_ends_on_the_empty_item() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows() + Message_Rows()));
        auto* code = Child<QComboBox>(f.Form(), "cboFEE_REMK_CODE");
        QCOMPARE(code->currentIndex(), -1);
        f.Form().Label4_Click();  // no such program here: it cannot start
        // With nothing selected beforehand the reload settles on the last item, the empty one, and
        // not on index -1 as after loading.
        QCOMPARE(code->currentIndex(), code->count() - 1);
        QCOMPARE(code->currentText(), QString());
        QCOMPARE(Lines(f.Form()), QStringList(10));
    }

    void maintenance_that_cannot_start_still_reloads() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows() + Message_Rows()));
        auto* code = Child<QComboBox>(f.Form(), "cboFEE_REMK_CODE");
        code->setCurrentIndex(1);
        emit code->activated(1);
        // Code 00 sorts ahead of 01, so index 1, where 02 was, now holds 01. A form that restored
        // the old index would select the wrong message; one that looks for the code finds it gone.
        QVERIFY(f.program->Database()
                    .Execute("INSERT INTO KPC09 VALUES ('00', '新訊息', 1, '新的');"
                             "DELETE FROM KPC09 WHERE FEE_REMK_CODE='02'")
                    .ok());
        MessageCapture messages;
        f.Form().Label4_Click();
        // The program is missing, yet no message comes and the list is still read again.
        QVERIFY(messages.messages().empty());
        QCOMPARE(code->count(), 3);
        QCOMPARE(code->itemText(0), QStringLiteral("新訊息"));
        // Code 02 is gone: nothing is selected and the lines keep their texts.
        QCOMPARE(code->currentIndex(), -1);
        QCOMPARE(Lines(f.Form()), Padded({"只有一行"}));
    }

    void builder_run_shows_progress() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        Child<QPushButton>(f.Form(), "cmdQuery")->click();
        Child<QPushButton>(f.Form(), "cmdSel_All")->click();
        const kp::notice::NoticeInputs inputs = f.Form().Notice_Inputs();
        QCOMPARE(inputs.Print_Count, 8);
        // Filled from inside the builder, because the bar is hidden and the form enabled again
        // once Run_Builder returns.
        std::vector<std::pair<int, int>> seen;  // value, maximum while the builder reports
        std::vector<bool> enabled;
        const kp::notice::NoticeResult result = f.Form().Run_Builder(
            [&](const kp::notice::NoticeInputs& in, const kp::ProgressReporter& progress) {
                for (int n = 1; n <= in.Print_Count; ++n) {
                    progress({.done = n, .total = in.Print_Count, .text = "資料查詢中... "});
                    seen.emplace_back(f.Form().Progress_Bar()->value(),
                                      f.Form().Progress_Bar()->maximum());
                    enabled.push_back(f.Form().isEnabled());
                }
                return kp::notice::NoticeResult{.built = kp::notice::BuiltNotices{},
                                                .notice_title = std::nullopt};
            },
            inputs);
        QVERIFY(result.built);
        QCOMPARE(seen.size(), std::size_t(8));
        QCOMPARE(seen.front(), std::make_pair(1, 8));
        QCOMPARE(seen.back(), std::make_pair(8, 8));
        QVERIFY(std::none_of(enabled.begin(), enabled.end(), [](bool e) { return e; }));
        // The reporter's text is followed by the step and the total, and stays in the status bar
        // after the bar itself is hidden.
        QCOMPARE(f.Form().stbStatus()->Message(), QStringLiteral("資料查詢中... 8/8"));
        QVERIFY(!f.Form().Progress_Bar()->isVisible());
        QVERIFY(f.Form().isEnabled());
    }

    // 列印 end to end: the builder of 三聯單(套), the margins dialog accepted, the due date
    // saved, and the notices exported where the preview would show them.
    void print_runs_the_chosen_form() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        FrmKP63370& form = f.Form();
        Child<QPushButton>(form, "cmdQuery")->click();
        for (int r : {1, 2}) f.Grid().Set_Text_Matrix(r, 1, "v");
        // This form keeps the due date box hidden, but the run saves its text all the same, as the
        // check of DUE_DATE.TXT shows.
        Child<QLineEdit>(form, "txtFEE_DUE_DATE")->setText("113/03/31");
        QVERIFY(QFile::copy(QStringLiteral(KP_REPORT_DIR "/KP63370_4.Rpt"),
                            f.program->Tree().Report_Dir() + "KP63370_4.Rpt"));
        const QString pdf = f.drive_c.path() + "/notices.pdf";
        QVERIFY(form.CrystalReport1().Set_Export("pdf", pdf).ok());
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("邊界設定"));
            dialog->findChild<QPushButton*>("cmdOK")->click();
        });
        MessageCapture messages;
        form.mnuPrint()->trigger();
        for (const kp::Message& m : messages.messages()) qWarning("%s", qPrintable(m.text));
        QVERIFY(messages.messages().empty());
        QProcess pdftotext;
        // "-layout" keeps the columns of the page, so names and numbers can be looked up in the
        // text as printed.
        pdftotext.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains("王小明") && text.contains("李美美"), qPrintable(text.left(400)));
        QVERIFY(text.contains("A00001") && text.contains("A00002"));
        QVERIFY(!text.contains("A00003"));  // not ticked
        QCOMPARE(kp::Read_Text_Lines(kp::Suite_Path(f.Exe_Dir() + "DUE_DATE.TXT")).value(),
                 QStringList{"113/03/31"});
        QVERIFY(form.isEnabled());
        // A completed run clears the progress text, unlike a builder run by itself.
        QCOMPARE(form.stbStatus()->Message(), QString());
    }

    void campus_form_opens_with_the_title_for_the_plain_form() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        QVERIFY(f.program->Tree().Write_Lines("EXEFILE/REMK.TXT", {"附註一"}).ok());
        Child<QRadioButton>(f.Form(), "optTYPE_3")->click();
        // Stays false when the dialog does not open, so the check after the click also shows that
        // the timer's code was reached.
        bool title_shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->findChild<QLineEdit*>("txtREMK_1")->text(), QStringLiteral("附註一"));
            title_shown = dialog->findChild<QLineEdit*>("txtTitle")->isVisible();
            dialog->findChild<QPushButton*>("Command4")->click();
        });
        Child<QPushButton>(f.Form(), "cmdLOGO")->click();
        QVERIFY(title_shown);
        // The file had one line before; saving writes all eight boxes, the empty ones as empty
        // lines.
        QCOMPARE(kp::Read_Text_Lines(kp::Suite_Path(f.Exe_Dir() + "REMK.TXT"))->size(), 8);
    }

    void tab_walks_the_form_top_to_bottom_and_leaves_the_grid() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        FrmKP63370& form = f.Form();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Fills the grid first, so that Tab has rows it could get caught in.
        form.cmdQuery_Click();
        auto* month = Child<QComboBox>(form, "cboFEE_YM_ST");
        month->setFocus();
        QTRY_VERIFY(month->hasFocus());
        QStringList walked;
        for (int i = 0; i < 12; ++i) {
            // The key goes to whichever widget has the focus at that moment. A step that leaves
            // nothing focused is recorded as an empty name and so fails the comparison at that
            // place.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            walked << (focus ? focus->objectName() : QString());
        }
        // Through the grid in one step, on to 全選 and 全不選, then the frame at the right.
        const QStringList expected = {"txtNAME_CHI",  "txtSTUD_NO",      "txtCLASS_NAME_CHI",
                                      "cmdSELECT(0)", "cmdQuery",        "grdKP63370",
                                      "cmdSel_All",   "cmdSel_None",     "cmdLOGO",
                                      "cboHEAD",      "cboFEE_REMK_CODE"};
        // Twelve steps are taken and the first eleven compared, so the walk may go on past the
        // message codes without affecting the result.
        QCOMPARE(walked.mid(0, expected.size()), expected);
        // And back again with Shift+Tab.
        f.Grid().setFocus();
        QTRY_VERIFY(f.Grid().hasFocus());
        QTest::keyClick(&f.Grid(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdQuery"));
    }

    void enter_on_a_focused_button_presses_it() {
        Fixture f;
        QVERIFY(f.Start(Student_Rows()));
        FrmKP63370& form = f.Form();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Waits for the focus before the key, so the press comes from the focused button; both
        // Return and the keypad's Enter are tried.
        auto press = [](QPushButton* button, Qt::Key key) {
            button->setFocus();
            QTRY_VERIFY(button->hasFocus());
            QTest::keyClick(button, key);
        };
        press(Child<QPushButton>(form, "cmdQuery"), Qt::Key_Return);
        QCOMPARE(f.Grid().Rows(), 9);
        press(Child<QPushButton>(form, "cmdSel_All"), Qt::Key_Enter);
        QCOMPARE(Column(f.Grid(), 1), QStringList(8, "v"));
        press(Child<QPushButton>(form, "cmdSel_None"), Qt::Key_Return);
        QCOMPARE(Column(f.Grid(), 1), QStringList(8, ""));

        // 存檔離開 of the campus form, which Enter in a box does not press.
        QVERIFY(f.program->Tree().Write_Lines("EXEFILE/REMK.TXT", {}).ok());
        bool closed_by_enter = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto* head = dialog->findChild<QLineEdit*>("txtHEAD_2");
            head->setFocus();
            QTest::keyClicks(head, "Campus");
            // Enter in a text box must leave the dialog open. A default button would take the key
            // here and save before the clerk had finished.
            QTest::keyClick(head, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            auto* save = dialog->findChild<QPushButton*>("Command4");
            save->setFocus();
            QTest::keyClick(save, Qt::Key_Return);
            closed_by_enter = !dialog->isVisible();
            // If Enter did not close the dialog, a click does, so the modal loop ends and the test
            // fails on its check instead of waiting forever.
            if (!closed_by_enter) save->click();
        });
        Child<QPushButton>(form, "cmdLOGO")->click();
        QVERIFY(closed_by_enter);
        // The first three lines are the notes and index 3 is txtHEAD_1, so the text typed into
        // txtHEAD_2 is at index 4.
        QCOMPARE(kp::Read_Text_Lines(kp::Suite_Path(f.Exe_Dir() + "REMK.TXT"))->value(4),
                 QStringLiteral("Campus"));
    }
};

// Supplies main() with a QApplication, which must exist before the first fixture creates a widget.
QTEST_MAIN(TestNoticeForm)
#include "test_notice_form.moc"

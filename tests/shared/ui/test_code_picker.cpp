// The code picker panel over a fixture server database: the list queries, ticking from the
// key box, clicks and drags on the grid, 全選 and 全不選, 確定 writing both boxes in grid
// order, 取消 leaving them, and a failing list query.

#include "platform/db/odbc_connection.h"
#include "shared/base/messages.h"
#include "shared/data/program_context.h"
#include "shared/ui/code_picker.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "tests/support/test_database.h"

using namespace kp;
using namespace kp::ui;

namespace {

// A file beside the test program, in the build folder.
QString Beside_Program(const QString& name) {
    // The path comes from the application object, so this works only once the test main has
    // created it, not during static initialisation.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Classes of campus A by year (latest first) and number, one off the roll, one whose key is
// blank, and one class and one fee kind of campus B.
const QString kRows = QStringLiteral(
    "INSERT INTO KPM02 (BRANCH, CLASS_KEY, CLASS_NO, CLASS_YEAR, CLASS_NAME_CHI, CLASS_TYPE, "
    "STATUS_CODE) VALUES"
    " ('A', 'C03', '03', '2024', '小班', '1', '1'),"
    " ('A', 'C01', '01', '2024', '大班', '1', '1'),"
    " ('A', 'C02', '02', '2023', '中班', '1', '1'),"
    " ('A', 'C09', '09', '2024', '舊班', '1', '2'),"
    " ('A', ' ', '10', '2022', '無代碼', '1', '1'),"
    " ('B', 'C01', '01', '2024', '別校大班', '1', '1');"
    "INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) VALUES"
    " ('A', 'Z2', '代辦費'), ('A', 'A1', '學費'), ('A', 'B1', '月費'), ('B', 'A1', '別校學費');");

// A form with what the panel works on: Frame1 holding the two boxes, and the panel.
struct Form {
    // Declaration order matters: frame1 needs window, the boxes need frame1 and picker takes both.
    // Destruction runs backwards, so picker, a member and not a heap object, is gone before window
    // deletes the children it still has.
    QWidget window;
    QWidget* frame1 = new QWidget(&window);
    QLineEdit* key_box = new QLineEdit(frame1);
    QPlainTextEdit* description_box = new QPlainTextEdit(frame1);
    CodePicker picker;

    explicit Form(PickerVariant variant) : picker(variant, frame1, &window) {
        // The failing-query test expects its message under this same title, so the two texts must
        // change together.
        window.setWindowTitle(QStringLiteral("學生繳費通知單列印"));
        window.resize(700, 500);
        frame1->setGeometry(0, 0, 300, 200);
        // Hidden explicitly, so the later window.show() does not bring it up; tests reach its text
        // through the pointer.
        key_box->hide();
        // frame1 ends at x = 300, so the panel stands clear of it and the two never overlap.
        picker.move(320, 10);
        window.show();
    }

    // Column 0 of each data row, from top to bottom. Counting starts at 1 because row 0 is the
    // heading, so a grid with four classes gives four marks.
    QStringList Marks() const {
        QStringList marks;
        for (int row = 1; row < picker.grdBrn()->Rows(); ++row) {
            marks << picker.grdBrn()->Text_Matrix(row, 0);
        }
        return marks;
    }

    // Column 1 of the same rows as Marks(), so position i in both lists speaks of the same row.
    QStringList Codes() const {
        QStringList codes;
        for (int row = 1; row < picker.grdBrn()->Rows(); ++row) {
            codes << picker.grdBrn()->Text_Matrix(row, 1);
        }
        return codes;
    }

    // Takes a grid row, where the heading is row 0, while the model counts data rows only: grid
    // row 4 is model row 3. The point is in viewport coordinates, so mouse events using it must go
    // to the grid's viewport. Row 0 has no cell here.
    QPoint Cell(int row) const {
        const auto* grid = picker.grdBrn();
        return grid->visualRect(grid->model()->index(row - 1, 1)).center();
    }
};

}  // namespace

class TestCodePicker : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void list_queries_data();
    void list_queries();
    void key_text_ticks_rows_and_ok_writes_them_in_grid_order_data();
    void key_text_ticks_rows_and_ok_writes_them_in_grid_order();
    void lists_follow_the_roll_status_and_the_campus();
    void clicks_tick_and_untick_a_row_with_a_code();
    void mouse_up_on_row_0_or_a_row_without_code_does_nothing();
    void a_drag_ticks_every_row_and_never_unticks();
    void select_all_none_then_ok_empties_both_boxes();
    void cancel_keeps_both_boxes();
    void a_failing_list_query_leaves_the_panel_closed();
    void variants_differ_in_colour_width_and_heading();
    void looks();

private:
    // Empty text when connected, else why not.
    QString Connect(test::Backend backend);

    // Null until Connect() has fully succeeded, and null again after it fails, which is how init()
    // knows that it must connect anew.
    std::unique_ptr<test::TestDatabase> database_;
};

// The fixture is kept from test to test because the tests only read its tables. It is rebuilt
// after the PostgreSQL row, which leaves either another backend or, when that could not be
// reached, no database at all.
void TestCodePicker::init() {
    // Each test starts on the SQLite fixture, whatever the one before left.
    if (database_ && database_->Kind() == test::Backend::Sqlite) return;
    const QString error = Connect(test::Backend::Sqlite);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// The context is reset first because its connection leads into the fixture that database_ owns.
void TestCodePicker::cleanupTestCase() {
    Reset_Context();
    database_.reset();
}

// Drops the old connection and fixture, then builds both anew. The new fixture stays in a local
// until the connection is open, so an early return leaves database_ null and the context reset,
// never half set up.
QString TestCodePicker::Connect(test::Backend backend) {
    Reset_Context();
    database_.reset();
    auto database = test::TestDatabase::Create(backend, kRows);
    if (!database) return database.error().message;
    auto connection = platform::OdbcConnection::Open((*database)->Connect_String());
    if (!connection) return connection.error().message;
    database_ = std::move(*database);
    // Open() is handed only SQL and the two boxes, so the connection it queries has to be in the
    // context beforehand.
    Context().Connect_Mode = ConnectMode::Direct;
    Context().Db_Connection = std::move(*connection);
    Context().Branch = QStringLiteral("A");
    return {};
}

// The SQL is built here while the rows are laid out, so list_queries() has only texts to compare
// and the queries are not run.
void TestCodePicker::list_queries_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("classes on the roll")
        << Class_List_Sql("A", true)
        << "SELECT CLASS_KEY, CLASS_NAME_CHI FROM KPM02 WHERE STATUS_CODE = '1' AND BRANCH = 'A'"
           " ORDER BY CLASS_YEAR DESC, CLASS_NO";
    QTest::newRow("classes off the roll")
        << Class_List_Sql("A", false)
        << "SELECT CLASS_KEY, CLASS_NAME_CHI FROM KPM02 WHERE STATUS_CODE = '2' AND BRANCH = 'A'"
           " ORDER BY CLASS_YEAR DESC, CLASS_NO";
    // Two rules in one row: the blank after the code is trimmed and the quote doubled, so "A'B "
    // becomes 'A''B'. Without the second argument there is no STATUS_CODE condition.
    QTest::newRow("all classes, a quote in the campus code")
        << Class_List_Sql("A'B ")
        << "SELECT CLASS_KEY, CLASS_NAME_CHI FROM KPM02 WHERE BRANCH = 'A''B'"
           " ORDER BY CLASS_YEAR DESC, CLASS_NO";
    QTest::newRow("fee kinds")
        << Fee_Kind_List_Sql("A")
        << "SELECT FEE_KIND, FEE_KIND_DESC FROM KPC05 WHERE BRANCH = 'A' ORDER BY FEE_KIND";
}

void TestCodePicker::list_queries() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(sql, expected);
}

void TestCodePicker::key_text_ticks_rows_and_ok_writes_them_in_grid_order_data() {
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("key_text");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("descriptions");
    // The grid order: C01, C03 (2024), C02 (2023), the blank key (2022).
    QTest::newRow("C01,C03") << int(test::Backend::Sqlite) << "C01,C03"
                             << QStringList{"v", "v", "", ""} << "C01,C03"
                             << "大班 , 小班";
    // The boxes follow the grid and not the typed order: C02,C01 ticks rows 1 and 3 and comes back
    // as C01,C02.
    QTest::newRow("named out of order")
        << int(test::Backend::Sqlite) << "C02,C01" << QStringList{"v", "", "v", ""} << "C01,C02"
        << "大班 , 中班";
    // " C03 " matches once its blanks are trimmed, X99 has no row and disappears at 確定, and the
    // second C03 ticks the row already ticked, so the code is written once.
    QTest::newRow("blanks, unknown and repeated codes")
        << int(test::Backend::Sqlite) << " C03 ,X99,C03" << QStringList{"", "v", "", ""} << "C03"
        << "小班";
    // An empty key text means no codes at all, not one empty code; otherwise row 4, whose code is
    // blank, would be ticked.
    QTest::newRow("empty key text")
        << int(test::Backend::Sqlite) << "" << QStringList{"", "", "", ""} << ""
        << "";
    QTest::newRow("C01,C03 on PostgreSQL")
        << int(test::Backend::Postgres) << "C01,C03" << QStringList{"v", "v", "", ""} << "C01,C03"
        << "大班 , 小班";
}

void TestCodePicker::key_text_ticks_rows_and_ok_writes_them_in_grid_order() {
    QFETCH(int, backend);
    QFETCH(QString, key_text);
    QFETCH(QStringList, marks);
    QFETCH(QString, keys);
    QFETCH(QString, descriptions);
    // init() has already connected SQLite. Another backend replaces it here, and one that cannot
    // be reached skips the row instead of failing it; the next init() goes back to SQLite.
    if (test::Backend(backend) != test::Backend::Sqlite) {
        const QString error = Connect(test::Backend(backend));
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }
    Form form(PickerVariant::Notice);
    form.key_box->setText(key_text);
    QVERIFY(form.picker.Open(Class_List_Sql("A", true), form.key_box, form.description_box));
    // C09 is off the roll and campus B's C01 belongs elsewhere, so neither is listed. The key
    // stored as one blank reads as empty text.
    QCOMPARE(form.Codes(), (QStringList{"C01", "C03", "C02", ""}));
    QCOMPARE(form.Marks(), marks);
    QVERIFY(form.picker.isVisible());
    // The frame is locked while the panel is open, so the boxes cannot be changed behind it; both
    // ways of closing must unlock it again.
    QVERIFY(!form.frame1->isEnabled());
    // The window's focus widget, whether or not the window system has made the window active.
    QCOMPARE(form.window.focusWidget(), form.picker.grdBrn());

    form.picker.cmdOk()->click();
    QCOMPARE(form.key_box->text(), keys);
    QCOMPARE(form.description_box->toPlainText(), descriptions);
    QVERIFY(!form.picker.isVisible());
    QVERIFY(form.frame1->isEnabled());
}

void TestCodePicker::lists_follow_the_roll_status_and_the_campus() {
    Form form(PickerVariant::Query);
    // One code from each roll status, so that each list can tick only its own: C09 here, C01 after
    // the switch.
    form.key_box->setText(QStringLiteral("C01,C09"));
    QVERIFY(form.picker.Open(Class_List_Sql("A", false), form.key_box, form.description_box));
    QCOMPARE(form.Codes(), QStringList{"C09"});
    QCOMPARE(form.Marks(), QStringList{"v"});
    // Cancelling keeps "C01,C09" in the box, which the next opening needs to show that C09 drops
    // out.
    form.picker.cmdCANCEL()->click();

    // Back on the roll, the class off the roll is no longer listed and drops out at 確定.
    QVERIFY(form.picker.Open(Class_List_Sql("A", true), form.key_box, form.description_box));
    form.picker.cmdOk()->click();
    QCOMPARE(form.key_box->text(), QStringLiteral("C01"));

    // Every class of the campus, whatever its status; fee kinds by code.
    QVERIFY(form.picker.Open(Class_List_Sql("A"), form.key_box, form.description_box));
    // C09 falls between C03 and C02 because it shares the year 2024 with the first two and has
    // number 09, while C02 is of 2023.
    QCOMPARE(form.Codes(), (QStringList{"C01", "C03", "C09", "C02", ""}));
    form.picker.cmdCANCEL()->click();
    QVERIFY(form.picker.Open(Fee_Kind_List_Sql("A"), form.key_box, form.description_box));
    QCOMPARE(form.Codes(), (QStringList{"A1", "B1", "Z2"}));
    QCOMPARE(form.picker.grdBrn()->Text_Matrix(3, 2), QStringLiteral("代辦費"));
}

void TestCodePicker::clicks_tick_and_untick_a_row_with_a_code() {
    Form form(PickerVariant::Notice);
    QVERIFY(form.picker.Open(Class_List_Sql("A", true), form.key_box, form.description_box));
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QWidget* viewport = form.picker.grdBrn()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, form.Cell(2));
    QCOMPARE(form.Marks(), (QStringList{"", "v", "", ""}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, form.Cell(1));
    // The second click on row 2 takes its tick away and leaves row 1 alone.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, form.Cell(2));
    QCOMPARE(form.Marks(), (QStringList{"v", "", "", ""}));
    // Any text counts as a tick, and a click clears it.
    form.picker.grdBrn()->Set_Text_Matrix(3, 0, QStringLiteral("x"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, form.Cell(3));
    QCOMPARE(form.Marks(), (QStringList{"v", "", "", ""}));
}

void TestCodePicker::mouse_up_on_row_0_or_a_row_without_code_does_nothing() {
    Form form(PickerVariant::Notice);
    QVERIFY(form.picker.Open(Class_List_Sql("A", true), form.key_box, form.description_box));
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    platform::FlexGrid* grid = form.picker.grdBrn();
    // Cell() cannot point at the heading, so the current row is set by hand and the handler called
    // directly.
    grid->Set_Row(0);
    form.picker.grdBrn_MouseUp();
    QCOMPARE(grid->Text_Matrix(0, 0), QStringLiteral("  選擇  "));
    QCOMPARE(form.Marks(), (QStringList{"", "", "", ""}));
    // Row 4 has a blank code.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, form.Cell(4));
    // The current row did move to 4, so the click arrived and the mark is missing because of the
    // blank code.
    QCOMPARE(grid->Row(), 4);
    QCOMPARE(form.Marks(), (QStringList{"", "", "", ""}));
}

void TestCodePicker::a_drag_ticks_every_row_and_never_unticks() {
    Form form(PickerVariant::Notice);
    form.key_box->setText(QStringLiteral("C03"));
    QVERIFY(form.picker.Open(Class_List_Sql("A", true), form.key_box, form.description_box));
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QWidget* viewport = form.picker.grdBrn()->viewport();
    // From the last row up to the first, over the ticked C03 and the row without a code.
    QTest::mousePress(viewport, Qt::LeftButton, {}, form.Cell(4));
    // The pointer visits each row in turn, so every one gets its own move event: 3, 2, then 1.
    for (int row = 3; row >= 1; --row) QTest::mouseMove(viewport, form.Cell(row));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, form.Cell(1));
    // C03 was ticked beforehand and stays so, where a click would have cleared it. Row 4 is ticked
    // too, although a click refuses a row without a code.
    QCOMPARE(form.Marks(), (QStringList{"v", "v", "v", "v"}));
    form.picker.cmdOk()->click();
    // The row without a code gives an empty code in its place.
    QCOMPARE(form.key_box->text(), QStringLiteral("C01,C03,C02,"));
    QCOMPARE(form.description_box->toPlainText(), QStringLiteral("大班 , 小班 , 中班 , 無代碼"));
    // That empty code ticks the same row again at the next opening.
    QVERIFY(form.picker.Open(Class_List_Sql("A", true), form.key_box, form.description_box));
    // "C01,C03,C02," splits into four codes, the last one empty and equal to that of row 4.
    QCOMPARE(form.Marks(), (QStringList{"v", "v", "v", "v"}));
}

void TestCodePicker::select_all_none_then_ok_empties_both_boxes() {
    Form form(PickerVariant::Query);
    form.key_box->setText(QStringLiteral("A1,Z2"));
    form.description_box->setPlainText(QStringLiteral("學費 , 代辦費"));
    QVERIFY(form.picker.Open(Fee_Kind_List_Sql("A"), form.key_box, form.description_box));
    form.picker.cmdAll()->click();
    QCOMPARE(form.Marks(), (QStringList{"v", "v", "v"}));
    form.picker.cmdNo()->click();
    QCOMPARE(form.Marks(), (QStringList{"", "", ""}));
    form.picker.cmdOk()->click();
    QCOMPARE(form.key_box->text(), QString());
    QCOMPARE(form.description_box->toPlainText(), QString());
}

void TestCodePicker::cancel_keeps_both_boxes() {
    Form form(PickerVariant::Query);
    form.key_box->setText(QStringLiteral("A1"));
    form.description_box->setPlainText(QStringLiteral("學費"));
    QVERIFY(form.picker.Open(Fee_Kind_List_Sql("A"), form.key_box, form.description_box));
    // Makes the marks differ from the key box, so that a 取消 which wrote them would show as
    // "A1,B1,Z2".
    form.picker.cmdAll()->click();
    form.picker.cmdCANCEL()->click();
    QCOMPARE(form.key_box->text(), QStringLiteral("A1"));
    QCOMPARE(form.description_box->toPlainText(), QStringLiteral("學費"));
    QVERIFY(!form.picker.isVisible());
    QVERIFY(form.frame1->isEnabled());
    // Ticks that were not confirmed are gone at the next opening.
    QVERIFY(form.picker.Open(Fee_Kind_List_Sql("A"), form.key_box, form.description_box));
    QCOMPARE(form.Marks(), (QStringList{"v", "", ""}));
}

void TestCodePicker::a_failing_list_query_leaves_the_panel_closed() {
    Form form(PickerVariant::Notice);
    form.key_box->setText(QStringLiteral("C01"));
    // Must be in place before Open() fails, since the message is read back from it below.
    MessageCapture capture;
    QVERIFY(!form.picker.Open(QStringLiteral("SELECT CLASS_KEY, CLASS_NAME_CHI FROM NO_SUCH_TABLE"),
                              form.key_box, form.description_box));
    QVERIFY(!form.picker.isVisible());
    QVERIFY(form.frame1->isEnabled());
    QCOMPARE(form.key_box->text(), QStringLiteral("C01"));
    QCOMPARE(capture.messages().size(), std::size_t{1});
    QCOMPARE(capture.messages()[0].title, QStringLiteral("學生繳費通知單列印"));
    QVERIFY(!capture.messages()[0].text.isEmpty());
    // An override cursor left behind would stay on the whole application after the failure.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestCodePicker::variants_differ_in_colour_width_and_heading() {
    const QString ideographic4(4, QChar(0x3000));
    const QString ideographic6(6, QChar(0x3000));
    QCOMPARE(Picker_Heading_Format(PickerVariant::Notice),
             "^  選擇  |<代碼" + ideographic4 + "|<說明" + ideographic6 + QString(11, u' '));
    // Only the trailing blanks differ, 16 against 11. They widen the description column, as the
    // Col_Width comparison below confirms.
    QCOMPARE(Picker_Heading_Format(PickerVariant::Query),
             "^  選擇  |<代碼" + ideographic4 + "|<說明" + ideographic6 + QString(16, u' '));
    Form notice(PickerVariant::Notice);
    Form query(PickerVariant::Query);
    QVERIFY(query.picker.width() > notice.picker.width());
    QVERIFY(query.picker.grdBrn()->Col_Width(2) > notice.picker.grdBrn()->Col_Width(2));
    QCOMPARE(notice.picker.palette().color(QPalette::Window), QColor(0xFF, 0xE0, 0xC0));
    QCOMPARE(query.picker.palette().color(QPalette::Window), QColor(0xFF, 0xC0, 0xCB));
    QCOMPARE(notice.picker.grdBrn()->Cols(), 3);
    QCOMPARE(notice.picker.grdBrn()->Fixed_Cols(), 1);
    QVERIFY(!notice.picker.isVisible());
}

void TestCodePicker::looks() {
    // Pictures of both open panels for a person to look at; nothing is compared.
    for (const PickerVariant variant : {PickerVariant::Notice, PickerVariant::Query}) {
        Form form(variant);
        form.key_box->setText(QStringLiteral("C01,C02"));
        QVERIFY(form.picker.Open(Class_List_Sql("A"), form.key_box, form.description_box));
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        const QString name = variant == PickerVariant::Notice
                                 ? QStringLiteral("picker-KP63370.png")
                                 : QStringLiteral("picker-KP64480.png");
        // Fails only when the picture cannot be written; a later run overwrites it.
        QVERIFY(form.picker.grab().save(Beside_Program(name)));
    }
}

QTEST_MAIN(TestCodePicker)
#include "test_code_picker.moc"

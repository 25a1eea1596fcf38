// The flex grid: headings from a format string, cell text by row and column with the heading
// as row 0, Row and RowSel from clicks and drags, the mouse-up signal, colours and redraw.

#include "platform/widgets/flex_grid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using kp::platform::FlexGrid;

namespace {

// A grid of the student grid's shape with rows data rows.
void Fill(FlexGrid& grid, int rows) {
    grid.Set_Format_String(QStringLiteral("^序號|^選擇|<班級編號    |<班級名稱"));
    // Set_Rows counts the heading row, so 3 data rows need Set_Rows(4), and the data rows then run
    // from 1 to 3.
    grid.Set_Rows(rows + 1);
    for (int row = 1; row <= rows; ++row) {
        grid.Set_Text_Matrix(row, 0, QString::number(row));
    }
}

// The model holds data rows only, so the fixed rows are taken off first: with one fixed row, grid
// row 3 is model row 2. The point is in viewport coordinates, so mouse events must be sent to the
// viewport and the grid must be laid out before.
QPoint Cell_Centre(const FlexGrid& grid, int row, int col) {
    return grid.visualRect(grid.model()->index(row - grid.Fixed_Rows(), col)).center();
}

}  // namespace

// QTest runs each private slot as a test, and the slot ending in _data fills the table of rows for
// the test of the same name without that ending. Each test makes its own grid, so none depends on
// what another left behind.
class TestFlexGrid : public QObject {
    Q_OBJECT
private slots:
    void format_string_sets_headings_alignment_and_widths();
    void rows_and_cells_count_the_heading_as_row_0();
    void remove_row_moves_the_later_rows_up();
    void fixed_column_is_drawn_as_heading_and_not_selected();
    void mouse_sets_row_and_rowsel_data();
    void mouse_sets_row_and_rowsel();
    void clicks_outside_the_cells_are_no_mouse_up();
    void cell_colour_and_redraw();
};

void TestFlexGrid::format_string_sets_headings_alignment_and_widths() {
    FlexGrid grid;
    const QString ideographic = QStringLiteral("　　　　");
    // In the format string "|" parts the columns, and a leading "^", "<" or ">" centres,
    // left-aligns or right-aligns the column. The mark is not part of the heading text.
    grid.Set_Format_String(QStringLiteral("^  選擇  |<代碼") + ideographic +
                           QStringLiteral("|<說明|>金額"));
    QCOMPARE(grid.Cols(), 4);
    QCOMPARE(grid.Rows(), 1);
    // The spaces round a heading belong to its text and must not be trimmed, as they also set the
    // column's width.
    QCOMPARE(grid.Text_Matrix(0, 0), QStringLiteral("  選擇  "));
    QCOMPARE(grid.Text_Matrix(0, 1), QStringLiteral("代碼") + ideographic);
    QCOMPARE(grid.Text_Matrix(0, 2), QStringLiteral("說明"));
    const auto alignment = [&](int col) {
        // The role's value also carries the vertical alignment, so the mask leaves only the
        // horizontal part to compare.
        return Qt::Alignment(
                   grid.model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment(0), Qt::AlignHCenter);
    QCOMPARE(alignment(1), Qt::AlignLeft);
    QCOMPARE(alignment(3), Qt::AlignRight);
    // The ideographic spaces widen 代碼 beyond 說明, which has the same two characters.
    QVERIFY(grid.Col_Width(1) > grid.Col_Width(2));
    QVERIFY(grid.Col_Width(2) >= grid.fontMetrics().horizontalAdvance(QStringLiteral("說明")));

    // Data cells take their column's alignment.
    grid.Set_Rows(2);
    grid.Set_Text_Matrix(1, 0, QStringLiteral("v"));
    // Model row 0 is grid row 1, the data cell just written.
    QCOMPARE(Qt::Alignment(grid.model()->index(0, 0).data(Qt::TextAlignmentRole).toInt()) &
                 Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
}

void TestFlexGrid::rows_and_cells_count_the_heading_as_row_0() {
    FlexGrid grid;
    Fill(grid, 3);
    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.Text_Matrix(3, 0), QStringLiteral("3"));
    QCOMPARE(grid.Text_Matrix(0, 2), QStringLiteral("班級編號    "));
    // Outside the grid: empty text, and writing changes nothing.
    QCOMPARE(grid.Text_Matrix(4, 0), QString());
    // Column 9 is past the four columns, while row 1 does exist.
    QCOMPARE(grid.Text_Matrix(1, 9), QString());
    grid.Set_Text_Matrix(7, 0, QStringLiteral("x"));
    QCOMPARE(grid.Rows(), 4);

    // Reduced to its heading row, and rows below it cannot be asked for.
    grid.Set_Rows(0);
    // The fixed row is the lower bound: asking for 0 rows still leaves 1.
    QCOMPARE(grid.Rows(), 1);
    // With no data row left, the current row falls back to 0.
    QCOMPARE(grid.Row(), 0);
    QCOMPARE(grid.Text_Matrix(0, 0), QStringLiteral("序號"));
    grid.Set_Rows(3);
    // The rows that come back are new and empty: the "2" written here by Fill went when the grid
    // was cut down.
    QCOMPARE(grid.Text_Matrix(2, 0), QString());
    // As soon as there are data rows again, the first of them is the current row.
    QCOMPARE(grid.Row(), 1);

    // Without the fixed row the heading becomes row 0 of the data, and back.
    grid.Set_Fixed_Rows(0);
    // The total stays 3 whichever way the fixed row is switched; only the border between heading
    // and data moves.
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.Text_Matrix(0, 0), QStringLiteral("序號"));
    grid.Set_Fixed_Rows(1);
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.Text_Matrix(0, 0), QStringLiteral("序號"));
}

void TestFlexGrid::remove_row_moves_the_later_rows_up() {
    FlexGrid grid;
    Fill(grid, 3);
    grid.Set_Row(3);
    grid.Remove_Row(2);
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.Text_Matrix(2, 0), QStringLiteral("3"));
    // The current row follows its record: row 3 was current, and after row 2 is gone the same
    // record stands in row 2.
    QCOMPARE(grid.Row(), 2);
    grid.Remove_Row(0);  // the heading stays
    // The grid has rows 0 to 2 by now, so row 5 names nothing and the call is ignored.
    grid.Remove_Row(5);
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.Text_Matrix(0, 0), QStringLiteral("序號"));
}

void TestFlexGrid::fixed_column_is_drawn_as_heading_and_not_selected() {
    FlexGrid grid;
    grid.Set_Format_String(QStringLiteral("^選擇|<代碼|<說明"));
    grid.Set_Fixed_Cols(1);
    grid.Set_Rows(3);
    QCOMPARE(grid.Cell_Back_Color(2, 0), grid.palette().button().color());
    // Model row 1 is grid row 2. Only the fixed column loses the selectable flag; the cell beside
    // it in the same row keeps it.
    QVERIFY(!(grid.model()->flags(grid.model()->index(1, 0)) & Qt::ItemIsSelectable));
    QVERIFY(grid.model()->flags(grid.model()->index(1, 1)) & Qt::ItemIsSelectable);
    // Drawn in that colour: the model gives the brush.
    QCOMPARE(grid.model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
             grid.palette().button().color());
    // An invalid QColor means that the cell has no colour of its own.
    QCOMPARE(grid.Cell_Back_Color(2, 1), QColor());
}

void TestFlexGrid::mouse_sets_row_and_rowsel_data() {
    QTest::addColumn<int>("press_row");
    QTest::addColumn<int>("release_row");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("row_sel");
    QTest::newRow("click") << 2 << 2 << false << 2 << 2;
    QTest::newRow("drag down") << 2 << 5 << false << 2 << 5;
    QTest::newRow("drag up") << 5 << 1 << false << 5 << 1;
    // Row stays at 1, where the test put it before the click, and only RowSel goes to the clicked
    // row 4.
    QTest::newRow("shift click extends from the current row") << 4 << 4 << true << 1 << 4;
}

void TestFlexGrid::mouse_sets_row_and_rowsel() {
    QFETCH(int, press_row);
    QFETCH(int, release_row);
    QFETCH(bool, shift);
    QFETCH(int, row);
    QFETCH(int, row_sel);
    FlexGrid grid;
    Fill(grid, 6);
    grid.resize(500, 400);
    grid.show();
    // The cell rectangles and mouse events used below need a window that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Row 1 is the anchor for the shift case. No case presses on row 1, so a press that failed to
    // set Row would show.
    grid.Set_Row(1);
    QSignalSpy mouse_up(&grid, &FlexGrid::Mouse_Up);
    QWidget* viewport = grid.viewport();
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::mousePress(viewport, Qt::LeftButton, modifiers, Cell_Centre(grid, press_row, 2));
    if (release_row != press_row) {
        // Over the rows between, as a hand would drag.
        const int step = release_row > press_row ? 1 : -1;
        // The end test is one step past the release row, so that row is visited too: from 5 up to
        // 1 the moves go over 4, 3, 2 and 1.
        for (int r = press_row + step; r != release_row + step; r += step) {
            QTest::mouseMove(viewport, Cell_Centre(grid, r, 2));
        }
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, Cell_Centre(grid, release_row, 2));
    QCOMPARE(grid.Row(), row);
    QCOMPARE(grid.RowSel(), row_sel);
    QCOMPARE(grid.Col(), 2);
    QCOMPARE(mouse_up.count(), 1);
    // The signal carries the row where the button went down, not where it came up: 2 for the drag
    // from 2 to 5.
    QCOMPARE(mouse_up.at(0).at(0).toInt(), row);
}

void TestFlexGrid::clicks_outside_the_cells_are_no_mouse_up() {
    FlexGrid grid;
    Fill(grid, 2);
    grid.resize(500, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.Set_Row(2);
    QSignalSpy mouse_up(&grid, &FlexGrid::Mouse_Up);
    // Below the last row, and on the heading.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      QPoint(20, grid.viewport()->height() - 5));
    // The heading is a widget of its own with its own viewport, so the click has to be sent there
    // and not to the grid's viewport.
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    QCOMPARE(mouse_up.count(), 0);
    QCOMPARE(grid.Row(), 2);
}

void TestFlexGrid::cell_colour_and_redraw() {
    FlexGrid grid;
    Fill(grid, 2);
    grid.Set_Cell_Back_Color(1, 1, QColor(Qt::yellow));
    QCOMPARE(grid.Cell_Back_Color(1, 1), QColor(Qt::yellow));
    QCOMPARE(grid.Cell_Back_Color(2, 1), QColor());
    // Setting an invalid colour takes the cell's colour away again.
    grid.Set_Cell_Back_Color(1, 1, QColor());
    QCOMPARE(grid.Cell_Back_Color(1, 1), QColor());

    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.Set_Redraw(false);
    QVERIFY(!grid.Redraw());
    // Text written while redraw is off must be kept, and be there once redraw is on again.
    grid.Set_Text_Matrix(1, 3, QStringLiteral("大班"));
    grid.Set_Redraw(true);
    QVERIFY(grid.Redraw());
    QCOMPARE(grid.Text_Matrix(1, 3), QStringLiteral("大班"));
}

QTEST_MAIN(TestFlexGrid)
#include "test_flex_grid.moc"

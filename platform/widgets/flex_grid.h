#pragma once
// A grid in the manner the forms were drawn with: a fixed heading row set from a format
// string, optional fixed columns, cell text by row and column, a current row (Row) and the
// end row of a mouse selection (RowSel), cell colours, and a mouse-up signal after which the
// form reads Row and RowSel. Row numbers count the heading row as row 0, so data rows start
// at 1 when the grid has its fixed heading row.
//
// The heading row is the table's horizontal header, so it stays in place while the rows
// scroll. Column widths are the header's section sizes, in pixels. The cells live in a model
// (FlexGridModel), not in an item per cell, so a grid of 20,000 rows fills quickly.

#include <QColor>
#include <QString>
#include <QTableView>

namespace kp::platform {

class FlexGridModel;

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    // Sets the columns from a format string: pieces separated by "|", each an optional
    // alignment mark ("<" left, "^" centre, ">" right) and the heading text. The heading text
    // is kept as written (blanks included) and the column is made as wide as that text, so
    // trailing blanks or ideographic spaces widen a column. Sets Cols to the number of pieces.
    void Set_Format_String(const QString& format);

    // Number of rows, the fixed heading row included; setting it adds empty rows at the end or
    // drops rows from the end. Values below Fixed_Rows() are taken as Fixed_Rows().
    int Rows() const;
    void Set_Rows(int rows);
    int Cols() const;
    void Set_Cols(int cols);

    // 1 (the default) gives the grid its heading row; 0 takes it away.
    int Fixed_Rows() const { return fixed_rows_; }
    void Set_Fixed_Rows(int rows);
    // The leading columns drawn in the heading colour and never highlighted (default 0).
    int Fixed_Cols() const { return fixed_cols_; }
    void Set_Fixed_Cols(int cols);

    // The text of a cell; empty text for a cell outside the grid. Setting a cell outside the
    // grid changes nothing.
    QString Text_Matrix(int row, int col) const;
    void Set_Text_Matrix(int row, int col, const QString& text);

    // Removes one row below the heading; the rows after it move up. Outside the data rows
    // nothing changes.
    void Remove_Row(int row);

    // The current row and column, and the row at the other end of the selection. A click sets
    // Row and RowSel to the row clicked; a drag (or Shift and click) moves only RowSel. With
    // no data row the current row is 0.
    int Row() const { return row_; }
    int RowSel() const { return row_sel_; }
    int Col() const { return col_; }
    // Makes row the current row and the whole selection (row is clamped into the grid).
    void Set_Row(int row);

    // The background of a data cell; an invalid colour means the grid's own.
    QColor Cell_Back_Color(int row, int col) const;
    void Set_Cell_Back_Color(int row, int col, const QColor& color);

    // While redraw is off the grid does not paint and its cells announce no change, so a form
    // can fill many cells at the cost of one paint; turning it on again paints the grid.
    bool Redraw() const { return updatesEnabled(); }
    void Set_Redraw(bool on);
    // Asks for a paint of the whole grid.
    void Refresh();

    int Col_Width(int col) const;
    void Set_Col_Width(int col, int width);

signals:
    // The mouse button went up after a press on a cell; Row, RowSel and Col tell where.
    void Mouse_Up(int row, int col);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The model's row of a grid row: -1 for the heading row.
    int Table_Row(int row) const { return row - fixed_rows_; }
    int Grid_Row_At(const QPoint& pos, bool clamp) const;
    void Clamp_Current();
    void Show_Selection();

    FlexGridModel* cells_;
    int fixed_rows_ = 1;
    int fixed_cols_ = 0;
    int row_ = 0;
    int row_sel_ = 0;
    int col_ = 0;
    bool mouse_down_ = false;
};

}  // namespace kp::platform

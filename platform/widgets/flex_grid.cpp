#include "flex_grid.h"

#include "platform/widgets/flex_grid_model.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStringList>

#include <algorithm>

namespace kp::platform {
namespace {

// Room beside the heading text inside a column, so that the text does not touch the lines.
constexpr int kColumnPadding = 12;

Qt::Alignment Alignment_Of(QChar mark) {
    if (mark == u'^') return Qt::AlignHCenter | Qt::AlignVCenter;
    if (mark == u'>') return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), cells_(new FlexGridModel(this)) {
    setModel(cells_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
    // Tab and Shift+Tab leave the grid for the next control, as the arrows move within it.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // The mouse handlers keep Row and RowSel themselves while a button is down.
                if (mouse_down_ || !current.isValid()) return;
                row_ = row_sel_ = current.row() + fixed_rows_;
                col_ = current.column();
            });
}

void FlexGrid::Set_Format_String(const QString& format) {
    const QStringList pieces = format.split(u'|');
    Set_Cols(static_cast<int>(pieces.size()));
    const QFontMetrics metrics = horizontalHeader()->fontMetrics();
    for (int col = 0; col < pieces.size(); ++col) {
        QString text = pieces[col];
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (!text.isEmpty() && QStringView(u"<^>").contains(text.front())) {
            alignment = Alignment_Of(text.front());
            text.remove(0, 1);
        }
        cells_->Set_Alignment(col, alignment);
        Set_Text_Matrix(0, col, text);
        Set_Col_Width(col, metrics.horizontalAdvance(text) + kColumnPadding);
    }
}

int FlexGrid::Rows() const { return cells_->rowCount() + fixed_rows_; }

void FlexGrid::Set_Rows(int rows) {
    cells_->Set_Data_Rows(rows - fixed_rows_);
    Clamp_Current();
}

int FlexGrid::Cols() const { return cells_->columnCount(); }

void FlexGrid::Set_Cols(int cols) { cells_->Set_Columns(cols); }

void FlexGrid::Set_Fixed_Rows(int rows) {
    const int wanted = rows > 0 ? 1 : 0;
    if (wanted == fixed_rows_) return;
    fixed_rows_ = wanted;
    // Without the fixed row the heading becomes an ordinary first row; with it, the first
    // row becomes the heading.
    cells_->Heading_As_Data_Row(wanted == 0);
    horizontalHeader()->setVisible(wanted == 1);
    Clamp_Current();
}

void FlexGrid::Set_Fixed_Cols(int cols) {
    fixed_cols_ = std::max(0, cols);
    cells_->Set_Fixed_Columns(fixed_cols_, palette().button());
}

QString FlexGrid::Text_Matrix(int row, int col) const {
    const FlexGridModel::Cell* cell = cells_->Cell_At(Table_Row(row), col);
    return cell ? cell->text : QString();
}

void FlexGrid::Set_Text_Matrix(int row, int col, const QString& text) {
    cells_->Set_Text(Table_Row(row), col, text);
}

void FlexGrid::Remove_Row(int row) {
    if (row < fixed_rows_ || row >= Rows()) return;
    cells_->Remove_Data_Row(Table_Row(row));
    Clamp_Current();
}

void FlexGrid::Set_Row(int row) {
    row_ = row_sel_ = std::clamp(row, 0, std::max(0, Rows() - 1));
    Show_Selection();
}

QColor FlexGrid::Cell_Back_Color(int row, int col) const {
    if (row < fixed_rows_) return {};
    return cells_->Back_Of(Table_Row(row), col);
}

void FlexGrid::Set_Cell_Back_Color(int row, int col, const QColor& color) {
    if (row < fixed_rows_) return;
    cells_->Set_Back(Table_Row(row), col, color);
}

void FlexGrid::Set_Redraw(bool on) {
    cells_->Hold_Changes(!on);
    setUpdatesEnabled(on);
    if (on) Refresh();
}

void FlexGrid::Refresh() { viewport()->update(); }

int FlexGrid::Col_Width(int col) const { return columnWidth(col); }

void FlexGrid::Set_Col_Width(int col, int width) { setColumnWidth(col, width); }

void FlexGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool on_cell =
        event->button() == Qt::LeftButton && rowAt(pos.y()) >= 0 && columnAt(pos.x()) >= 0;
    mouse_down_ = on_cell;
    QTableView::mousePressEvent(event);
    if (!on_cell) return;
    const int row = Grid_Row_At(pos, false);
    if (!(event->modifiers() & Qt::ShiftModifier)) row_ = row;
    row_sel_ = row;
    col_ = columnAt(pos.x());
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    if (mouse_down_ && (event->buttons() & Qt::LeftButton)) {
        row_sel_ = Grid_Row_At(event->position().toPoint(), true);
    }
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (!mouse_down_ || event->button() != Qt::LeftButton) return;
    mouse_down_ = false;
    emit Mouse_Up(row_, col_);
}

void FlexGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // The fixed columns are drawn in the heading's colour of the palette in force.
    if (event->type() == QEvent::PaletteChange)
        cells_->Set_Fixed_Columns(fixed_cols_, palette().button());
}

int FlexGrid::Grid_Row_At(const QPoint& pos, bool clamp) const {
    int y = pos.y();
    // Dragged above or below the visible rows: the selection ends at that edge.
    if (clamp) y = std::clamp(y, 0, std::max(0, viewport()->height() - 1));
    int row = rowAt(y);
    const int data_rows = cells_->rowCount();
    if (row < 0 && clamp && data_rows > 0) row = data_rows - 1;
    return row < 0 ? row_sel_ : row + fixed_rows_;
}

void FlexGrid::Clamp_Current() {
    if (cells_->rowCount() == 0) {
        row_ = row_sel_ = 0;
        return;
    }
    row_ = std::clamp(row_, fixed_rows_, Rows() - 1);
    row_sel_ = std::clamp(row_sel_, fixed_rows_, Rows() - 1);
}

void FlexGrid::Show_Selection() {
    clearSelection();
    const int top = std::max(std::min(row_, row_sel_), fixed_rows_);
    const int bottom = std::max(row_, row_sel_);
    if (bottom < top || cells_->columnCount() == 0) return;
    selectionModel()->select(
        QItemSelection(cells_->index(Table_Row(top), 0),
                       cells_->index(Table_Row(bottom), cells_->columnCount() - 1)),
        QItemSelectionModel::Select);
}

}  // namespace kp::platform

#include "flex_grid.h"

#include <QHeaderView>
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

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent) {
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
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        // The mouse handlers keep Row and RowSel themselves while a button is down.
        if (mouse_down_ || row < 0) return;
        row_ = row_sel_ = row + fixed_rows_;
        col_ = col;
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
        col_alignment_[col] = alignment;
        Set_Text_Matrix(0, col, text);
        Set_Col_Width(col, metrics.horizontalAdvance(text) + kColumnPadding);
    }
    Restyle();
}

int FlexGrid::Rows() const { return rowCount() + fixed_rows_; }

void FlexGrid::Set_Rows(int rows) {
    const int old_count = rowCount();
    setRowCount(std::max(0, rows - fixed_rows_));
    for (int row = old_count; row < rowCount(); ++row) {
        for (int col = 0; col < std::min(fixed_cols_, columnCount()); ++col) {
            Cell(row + fixed_rows_, col);
        }
    }
    Clamp_Current();
}

void FlexGrid::Set_Cols(int cols) {
    setColumnCount(std::max(0, cols));
    for (int col = 0; col < columnCount(); ++col) {
        // An empty heading rather than the table's column numbers.
        if (!horizontalHeaderItem(col)) setHorizontalHeaderItem(col, new QTableWidgetItem);
    }
    col_alignment_.resize(columnCount(), Qt::AlignLeft | Qt::AlignVCenter);
    Restyle();
}

void FlexGrid::Set_Fixed_Rows(int rows) {
    const int wanted = rows > 0 ? 1 : 0;
    if (wanted == fixed_rows_) return;
    if (wanted == 0) {
        // The heading becomes an ordinary first row.
        insertRow(0);
        fixed_rows_ = 0;
        for (int col = 0; col < columnCount(); ++col) {
            const QTableWidgetItem* heading = horizontalHeaderItem(col);
            Set_Text_Matrix(0, col, heading ? heading->text() : QString());
        }
        horizontalHeader()->hide();
    } else {
        // The first row becomes the heading.
        for (int col = 0; col < columnCount(); ++col) {
            const QString text = rowCount() > 0 && item(0, col) ? item(0, col)->text() : QString();
            setHorizontalHeaderItem(col, new QTableWidgetItem(text));
        }
        if (rowCount() > 0) removeRow(0);
        fixed_rows_ = 1;
        horizontalHeader()->show();
    }
    Restyle();
    Clamp_Current();
}

void FlexGrid::Set_Fixed_Cols(int cols) {
    fixed_cols_ = std::max(0, cols);
    Restyle();
}

QString FlexGrid::Text_Matrix(int row, int col) const {
    const QTableWidgetItem* cell = Cell(row, col);
    return cell ? cell->text() : QString();
}

void FlexGrid::Set_Text_Matrix(int row, int col, const QString& text) {
    if (QTableWidgetItem* cell = Cell(row, col)) cell->setText(text);
}

void FlexGrid::Remove_Row(int row) {
    if (row < fixed_rows_ || row >= Rows()) return;
    removeRow(Table_Row(row));
    Clamp_Current();
}

void FlexGrid::Set_Row(int row) {
    row_ = row_sel_ = std::clamp(row, 0, std::max(0, Rows() - 1));
    Show_Selection();
}

void FlexGrid::Set_RowSel(int row) {
    row_sel_ = std::clamp(row, 0, std::max(0, Rows() - 1));
    Show_Selection();
}

QColor FlexGrid::Cell_Back_Color(int row, int col) const {
    const QTableWidgetItem* cell = Cell(row, col);
    if (!cell || cell->background().style() == Qt::NoBrush) return {};
    return cell->background().color();
}

void FlexGrid::Set_Cell_Back_Color(int row, int col, const QColor& color) {
    if (QTableWidgetItem* cell = Cell(row, col)) {
        cell->setBackground(color.isValid() ? QBrush(color) : QBrush());
    }
}

void FlexGrid::Set_Redraw(bool on) {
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
    QTableWidget::mousePressEvent(event);
    if (!on_cell) return;
    const int row = Grid_Row_At(pos, false);
    if (!(event->modifiers() & Qt::ShiftModifier)) row_ = row;
    row_sel_ = row;
    col_ = columnAt(pos.x());
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableWidget::mouseMoveEvent(event);
    if (mouse_down_ && (event->buttons() & Qt::LeftButton)) {
        row_sel_ = Grid_Row_At(event->position().toPoint(), true);
    }
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    if (!mouse_down_ || event->button() != Qt::LeftButton) return;
    mouse_down_ = false;
    emit Mouse_Up(row_, col_);
}

int FlexGrid::Grid_Row_At(const QPoint& pos, bool clamp) const {
    int y = pos.y();
    // Dragged above or below the visible rows: the selection ends at that edge.
    if (clamp) y = std::clamp(y, 0, std::max(0, viewport()->height() - 1));
    int row = rowAt(y);
    if (row < 0 && clamp && rowCount() > 0) row = rowCount() - 1;
    return row < 0 ? row_sel_ : row + fixed_rows_;
}

QTableWidgetItem* FlexGrid::Cell(int row, int col) {
    if (col < 0 || col >= columnCount() || row < 0 || row >= Rows()) return nullptr;
    if (row < fixed_rows_) {
        if (!horizontalHeaderItem(col)) setHorizontalHeaderItem(col, new QTableWidgetItem);
        return horizontalHeaderItem(col);
    }
    QTableWidgetItem* cell = item(Table_Row(row), col);
    if (!cell) {
        cell = new QTableWidgetItem;
        Style_Cell(cell, col);
        setItem(Table_Row(row), col, cell);
    }
    return cell;
}

const QTableWidgetItem* FlexGrid::Cell(int row, int col) const {
    if (col < 0 || col >= columnCount() || row < 0 || row >= Rows()) return nullptr;
    if (row < fixed_rows_) return horizontalHeaderItem(col);
    return item(Table_Row(row), col);
}

void FlexGrid::Style_Cell(QTableWidgetItem* cell, int col) const {
    cell->setTextAlignment(col_alignment_[col]);
    if (col < fixed_cols_) {
        cell->setFlags(Qt::ItemIsEnabled);
        cell->setBackground(palette().button());
    } else {
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

void FlexGrid::Restyle() {
    for (int col = 0; col < columnCount(); ++col) {
        if (QTableWidgetItem* heading = horizontalHeaderItem(col)) {
            heading->setTextAlignment(col_alignment_[col]);
        }
        for (int row = 0; row < rowCount(); ++row) {
            if (QTableWidgetItem* cell = item(row, col)) {
                Style_Cell(cell, col);
            } else if (col < fixed_cols_) {
                Cell(row + fixed_rows_, col);
            }
        }
    }
}

void FlexGrid::Clamp_Current() {
    if (rowCount() == 0) {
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
    if (bottom < top || columnCount() == 0) return;
    setRangeSelected(
        QTableWidgetSelectionRange(Table_Row(top), 0, Table_Row(bottom), columnCount() - 1), true);
}

}  // namespace kp::platform

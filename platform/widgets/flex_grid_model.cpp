/*
 * Keeps a table's text and colours in vectors and hands them to a Qt view on request, with the
 * heading row held apart from the data rows. Lookups by row and column go through Cell_At, where
 * row -1 means the heading; outside the table a read comes back empty and a write is dropped. Each
 * data row, the heading and the alignments must stay columns_ long, because they are indexed after
 * a check against columns_ alone. Rows and columns come and go between Qt's begin and end calls,
 * even while Hold_Changes silences single-cell signals.
 */
#include "flex_grid_model.h"

#include <algorithm>

namespace kp::platform {
namespace {

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

}  // namespace

int FlexGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FlexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Cell* cell = Cell_At(index.row(), index.column());
    if (!cell) return {};
    switch (role) {
        case Qt::DisplayRole:
            return cell->text;
        case Qt::TextAlignmentRole:
            return static_cast<int>(Alignment(index.column()));
        // A cell's own colour wins over the fixed columns' brush; an empty answer leaves the
        // background to the view.
        case Qt::BackgroundRole:
            if (cell->back.isValid()) return QBrush(cell->back);
            if (index.column() < fixed_columns_) return fixed_back_;
            return {};
        default:
            return {};
    }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
    if (role == Qt::DisplayRole) return heading_[section].text;
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Alignment(section));
    return {};
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Without the selectable flag a cell stays out of the view's selection; with fixed_columns_ at
    // 2 that covers columns 0 and 1.
    if (index.column() < fixed_columns_) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void FlexGridModel::Set_Columns(int columns) {
    columns = std::max(0, columns);
    if (columns == columns_) return;
    const bool adding = columns > columns_;
    // Qt must hear the range before the storage changes, both ends included: going from 3 to 5
    // columns inserts 3 to 4, and from 5 to 3 removes 3 to 4.
    if (adding)
        beginInsertColumns({}, columns_, columns - 1);
    else
        beginRemoveColumns({}, columns, columns_ - 1);
    columns_ = columns;
    for (std::vector<Cell>& row : rows_) row.resize(static_cast<size_t>(columns));
    heading_.resize(static_cast<size_t>(columns));
    alignment_.resize(static_cast<size_t>(columns), kLeft);
    if (adding)
        endInsertColumns();
    else
        endRemoveColumns();
}

void FlexGridModel::Set_Data_Rows(int rows) {
    rows = std::max(0, rows);
    const int count = rowCount();
    if (rows == count) return;
    if (rows > count) {
        beginInsertRows({}, count, rows - 1);
        // New rows start with columns_ empty cells, so Cell_At can index them at once.
        rows_.resize(static_cast<size_t>(rows), std::vector<Cell>(static_cast<size_t>(columns_)));
        endInsertRows();
    } else {
        beginRemoveRows({}, rows, count - 1);
        rows_.resize(static_cast<size_t>(rows));
        endRemoveRows();
    }
}

void FlexGridModel::Remove_Data_Row(int row) {
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void FlexGridModel::Heading_As_Data_Row(bool as_row) {
    if (as_row) {
        beginInsertRows({}, 0, 0);
        rows_.insert(rows_.begin(), heading_);
        endInsertRows();
        // The heading's text and colours now live in data row 0, so its own cells are blanked;
        // alignments belong to the column and stay.
        for (Cell& cell : heading_) cell = Cell{};
    } else {
        // The text is copied before the row is removed, and its colours are dropped. With no data
        // rows the heading becomes blank.
        for (int col = 0; col < columns_; ++col)
            heading_[col] = rows_.empty() ? Cell{} : Cell{rows_.front()[col].text, {}};
        if (!rows_.empty()) Remove_Data_Row(0);
    }
    if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

const FlexGridModel::Cell* FlexGridModel::Cell_At(int row, int col) const {
    if (col < 0 || col >= columns_ || row < -1 || row >= rowCount()) return nullptr;
    return row < 0 ? &heading_[col] : &rows_[row][col];
}

FlexGridModel::Cell* FlexGridModel::Mutable_Cell(int row, int col) {
    return const_cast<Cell*>(Cell_At(row, col));
}

void FlexGridModel::Set_Text(int row, int col, const QString& text) {
    if (Cell* cell = Mutable_Cell(row, col)) {
        cell->text = text;
        Changed(row, col);
    }
}

void FlexGridModel::Set_Back(int row, int col, const QColor& color) {
    if (Cell* cell = Mutable_Cell(row, col)) {
        cell->back = color;
        Changed(row, col);
    }
}

QColor FlexGridModel::Back_Of(int row, int col) const {
    const Cell* cell = Cell_At(row, col);
    if (!cell) return {};
    if (cell->back.isValid()) return cell->back;
    // The fixed columns' colour applies to data rows only; a heading cell without its own colour
    // yields an invalid one.
    if (row >= 0 && col < fixed_columns_) return fixed_back_.color();
    return {};
}

void FlexGridModel::Set_Alignment(int col, Qt::Alignment alignment) {
    if (col < 0 || col >= columns_) return;
    alignment_[col] = alignment;
    emit headerDataChanged(Qt::Horizontal, col, col);
    // With no rows the last index would be row -1, which is invalid, hence the check.
    if (!rows_.empty()) emit dataChanged(index(0, col), index(rowCount() - 1, col));
}

Qt::Alignment FlexGridModel::Alignment(int col) const {
    return col >= 0 && col < columns_ ? alignment_[col] : kLeft;
}

void FlexGridModel::Set_Fixed_Columns(int columns, const QBrush& back) {
    fixed_columns_ = std::max(0, columns);
    fixed_back_ = back;
    if (!rows_.empty() && columns_ > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columns_ - 1));
}

void FlexGridModel::Hold_Changes(bool hold) {
    if (hold == holding_) return;
    holding_ = hold;
    // One signal spanning the first to the last data cell stands in for all those held back.
    if (!hold && !rows_.empty() && columns_ > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columns_ - 1));
}

void FlexGridModel::Changed(int row, int col) {
    if (holding_) return;
    if (row < 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row, col), index(row, col));
}

}  // namespace kp::platform

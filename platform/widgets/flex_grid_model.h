#pragma once
// The cells behind a FlexGrid: one row of text and colour per data row, and the heading row
// apart (the table's horizontal header). A model rather than an item per cell, so that filling
// 20,000 rows costs a string per cell and no widget item, styling or change signal each.

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QString>

#include <vector>

namespace kp::platform {

class FlexGridModel : public QAbstractTableModel {
public:
    struct Cell {
        QString text;
        QColor back;  // invalid: the grid's own
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Columns and data rows are added empty at the end or dropped from the end.
    void Set_Columns(int columns);
    void Set_Data_Rows(int rows);
    void Remove_Data_Row(int row);
    // Moves the heading into a new first data row (true), or the first data row into the
    // heading (false).
    void Heading_As_Data_Row(bool as_row);

    // A data cell, or the heading's cell for row -1; nullptr outside.
    const Cell* Cell_At(int row, int col) const;
    void Set_Text(int row, int col, const QString& text);
    void Set_Back(int row, int col, const QColor& color);
    // The colour the cell is drawn in: its own, else the fixed columns' brush; invalid for
    // the grid's own.
    QColor Back_Of(int row, int col) const;

    void Set_Alignment(int col, Qt::Alignment alignment);
    Qt::Alignment Alignment(int col) const;
    void Set_Fixed_Columns(int columns, const QBrush& back);

    // While held, cell changes announce nothing; releasing announces every cell once.
    void Hold_Changes(bool hold);

private:
    Cell* Mutable_Cell(int row, int col);
    void Changed(int row, int col);

    std::vector<std::vector<Cell>> rows_;
    std::vector<Cell> heading_;
    std::vector<Qt::Alignment> alignment_;
    int columns_ = 0;
    int fixed_columns_ = 0;
    QBrush fixed_back_;
    bool holding_ = false;
};

}  // namespace kp::platform

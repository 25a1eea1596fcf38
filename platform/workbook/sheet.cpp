#include "sheet.h"

#include "platform/core/codepage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kp::workbook {

int Sheet::Column_Count() const {
    std::size_t widest = 0;
    for (const auto& row : rows) widest = std::max(widest, row.size());
    return static_cast<int>(widest);
}

Cell& Sheet::At(int row, int column) {
    if (rows.size() <= static_cast<std::size_t>(row)) rows.resize(row + 1);
    auto& cells = rows[row];
    if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(column + 1);
    return cells[column];
}

void Centre(Sheet& sheet, int row, int first_column, int last_column) {
    for (int c = first_column; c <= last_column; ++c)
        sheet.At(row, c).align = biff::HorizontalAlign::Centre;
}

void Merge_And_Centre(Sheet& sheet, int row, int first_column, int last_column) {
    Centre(sheet, row, first_column, last_column);
    sheet.merged.push_back({static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(row),
                            static_cast<std::uint8_t>(first_column),
                            static_cast<std::uint8_t>(last_column)});
}

namespace {

QString With_Thousands_Separators(double value) {
    const long long whole = std::llround(value);
    QString digits = QString::number(std::llabs(whole));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

qsizetype Byte_Width(const QString& text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? text.size() : codepage::To_Cp950(text).size();
}

}  // namespace

QString Display_Text(const Cell& cell) {
    switch (cell.type) {
        case CellType::Empty:
            return {};
        case CellType::Text:
            return cell.text;
        case CellType::Number:
            break;
    }
    if (cell.format == NumberFormat::Thousands) return With_Thousands_Separators(cell.number);
    return QString::number(cell.number, 'g', 15);
}

void Auto_Fit_Columns(Sheet& sheet) {
    const int columns = sheet.Column_Count();
    std::vector<qsizetype> widest(columns, 0);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const auto& cells = sheet.rows[r];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const bool merged_across = std::any_of(
                sheet.merged.begin(), sheet.merged.end(), [&](const biff::CellRange& m) {
                    return m.first_column != m.last_column && r >= m.first_row &&
                           r <= m.last_row && c >= m.first_column && c <= m.last_column;
                });
            if (merged_across) continue;
            const QString shown = Display_Text(cells[c]);
            if (!shown.isEmpty())
                widest[c] = std::max(widest[c], Byte_Width(shown));
        }
    }
    sheet.column_widths.assign(columns, 0);
    for (int c = 0; c < columns; ++c) {
        if (widest[c] == 0) continue;
        const qsizetype characters = std::min<qsizetype>(widest[c] + 1, 255);
        sheet.column_widths[c] = static_cast<std::uint16_t>(characters * 256);
    }
}

}  // namespace kp::workbook

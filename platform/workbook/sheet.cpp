/*
 * Reads and shapes a sheet whose rows are partly held and partly made on demand, with Row hiding
 * the difference from those who only read. Changes go through At, which reaches held rows only;
 * centring and merging build on it. Auto_Fit_Columns measures the cells as they stand and skips
 * the merges recorded so far, so it has to run after the cells are filled and merged.
 */
#include "sheet.h"

#include "platform/core/codepage.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace kp::workbook {

std::size_t Sheet::Row_Count() const {
    return rows.size() + (made_rows ? made_rows->Row_Count() : 0);
}

// r must be below Row_Count(). With 3 held rows, row 5 is made row 2. A made row lives in room, so
// the reference shows other cells once room is used for another row.
const CellRow& Sheet::Row(std::size_t r, CellRow& room) const {
    if (r < rows.size()) return rows[r];
    made_rows->Make_Row(r - rows.size(), room);
    return room;
}

int Sheet::Column_Count() const {
    std::size_t widest = 0;
    CellRow room;
    for (std::size_t r = 0; r < Row_Count(); ++r) widest = std::max(widest, Row(r, room).size());
    return static_cast<int>(widest);
}

// Growing a row or the list of rows can move cells, so a returned reference should not be kept
// across another call.
Cell& Sheet::At(int row, int column) {
    // Made rows are numbered from the end of the held ones, so growing the held rows would shift
    // every made row down.
    Q_ASSERT(!made_rows || static_cast<std::size_t>(row) < rows.size());
    if (rows.size() <= static_cast<std::size_t>(row)) rows.resize(row + 1);
    auto& cells = rows[row];
    if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(column + 1);
    return cells[column];
}

namespace {

// The column (from 0) and row (from 0) of a cell reference such as "AA1".
std::optional<std::pair<int, int>> A1_Cell(const QString& cell) {
    int column = 0;
    qsizetype i = 0;
    for (; i < cell.size() && cell[i].isLetter() && cell[i].unicode() < 128; ++i)
        column = column * 26 + (cell[i].toUpper().unicode() - u'A' + 1);
    if (i == 0 || i > 2 || i == cell.size()) return std::nullopt;
    bool ok = false;
    const int row = cell.mid(i).toInt(&ok);
    // toInt alone would accept a sign or a leading space, as in "A+5"; the digit test turns these
    // down.
    if (!ok || !cell[i].isDigit() || row < 1 || row > biff::kMaxRows || column > biff::kMaxColumns)
        return std::nullopt;
    return std::pair{column - 1, row - 1};
}

}  // namespace

std::optional<biff::CellRange> A1_Range(const QString& reference) {
    // A single cell gives one part, which then serves as both corners; an empty reference gives
    // one empty part, which A1_Cell rejects.
    const QStringList corners = reference.split(QLatin1Char(':'));
    if (corners.size() > 2) return std::nullopt;
    const auto first = A1_Cell(corners.first());
    const auto last = A1_Cell(corners.last());
    if (!first || !last) return std::nullopt;
    // The corners may come in any order: "C3:A1" gives rows 0 to 2 and columns 0 to 2. The casts
    // lose nothing, as A1_Cell lets through at most row 65,535 and column 255.
    return biff::CellRange{static_cast<std::uint16_t>(std::min(first->second, last->second)),
                           static_cast<std::uint16_t>(std::max(first->second, last->second)),
                           static_cast<std::uint8_t>(std::min(first->first, last->first)),
                           static_cast<std::uint8_t>(std::max(first->first, last->first))};
}

void Centre(Sheet& sheet, const biff::CellRange& range) {
    for (std::uint32_t r = range.first_row; r <= range.last_row; ++r)
        for (int c = range.first_column; c <= range.last_column; ++c)
            sheet.At(static_cast<int>(r), c).align = biff::HorizontalAlign::Centre;
}

void Merge_And_Centre(Sheet& sheet, const biff::CellRange& range) {
    Centre(sheet, range);
    sheet.merged.push_back(range);
}

namespace {

QString With_Thousands_Separators(double value) {
    const long long whole = std::llround(value);
    QString digits = QString::number(std::llabs(whole));
    // Works from the right so that earlier insertions do not shift the places still to come:
    // 1234567 becomes 1234,567 and then 1,234,567. The sign is added last, or -123456 would get a
    // comma right after its minus.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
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

namespace {

// The number of characters a number shows, without making its text: plain digits for a whole
// number of up to fifteen digits (as both formats show it), else the shown text's length.
qsizetype Number_Width(const Cell& cell) {
    const double value = cell.number;
    // From 1e15 on, fifteen significant digits no longer show every digit and the general format
    // turns to an exponent. The test also keeps infinities and NaN away from the cast below.
    if (value != std::floor(value) || std::fabs(value) >= 1e15) return Display_Text(cell).size();
    auto whole = static_cast<long long>(std::fabs(value));
    qsizetype digits = 1;
    while (whole >= 10) {
        whole /= 10;
        ++digits;
    }
    // Seven digits take (7 - 1) / 3 = 2 separators, so -1234567 is 10 characters wide.
    const qsizetype separators = cell.format == NumberFormat::Thousands ? (digits - 1) / 3 : 0;
    return digits + separators + (value < 0 ? 1 : 0);
}

qsizetype Shown_Width(const Cell& cell, codepage::Cp950Codec& codec) {
    switch (cell.type) {
        case CellType::Empty:
            return 0;
        case CellType::Text:
            return codec.Encoded_Size(cell.text);
        case CellType::Number:
            return Number_Width(cell);
    }
    return 0;
}

}  // namespace

void Auto_Fit_Columns(Sheet& sheet) {
    std::vector<qsizetype> widest;        // one a column of any row
    std::vector<biff::CellRange> across;  // merged over several columns
    // Cells merged only downwards stay within one column, so they still count towards its width.
    std::copy_if(sheet.merged.begin(), sheet.merged.end(), std::back_inserter(across),
                 [](const biff::CellRange& m) { return m.first_column != m.last_column; });
    codepage::Cp950Codec codec;
    CellRow room;
    for (std::size_t r = 0; r < sheet.Row_Count(); ++r) {
        const CellRow& cells = sheet.Row(r, room);
        // Widening here saves a call of Column_Count, which would make every made row once more.
        if (widest.size() < cells.size()) widest.resize(cells.size(), 0);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const bool merged_across =
                std::any_of(across.begin(), across.end(), [&](const biff::CellRange& m) {
                    return r >= m.first_row && r <= m.last_row && c >= m.first_column &&
                           c <= m.last_column;
                });
            if (merged_across) continue;
            widest[c] = std::max(widest[c], Shown_Width(cells[c], codec));
        }
    }
    const int columns = static_cast<int>(widest.size());
    sheet.column_widths.assign(columns, 0);
    for (int c = 0; c < columns; ++c) {
        if (widest[c] == 0) continue;
        // At 255 characters the product is 65,280, which fits the 16-bit width; 256 would wrap to
        // 0. A widest text of 8 gives 9 * 256 = 2,304.
        const qsizetype characters = std::min<qsizetype>(widest[c] + 1, 255);
        sheet.column_widths[c] = static_cast<std::uint16_t>(characters * 256);
    }
}

}  // namespace kp::workbook

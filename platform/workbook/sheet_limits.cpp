/*
 * Measures a sheet in one pass and compares the totals with a format's limits, answering the first
 * failure: size, then sheet name, then text length.
 */
#include "sheet_limits.h"

#include <algorithm>

namespace kp::workbook {

Status Check_Sheet_Limits(const Sheet& sheet, const SheetLimits& limits) {
    // One pass over the rows, so that made rows are made once.
    std::size_t rows = sheet.Row_Count();
    std::size_t columns = 0;
    qsizetype longest_text = 0;
    CellRow room;
    for (std::size_t r = 0; r < rows; ++r) {
        const CellRow& cells = sheet.Row(r, room);
        // Rows may differ in length, so the widest decides; empty cells count towards it too.
        columns = std::max(columns, cells.size());
        for (const Cell& cell : cells) longest_text = std::max(longest_text, cell.text.size());
    }
    // A merged range can reach past the last row or cell. Its ends are inclusive and count from 0,
    // so a last_row of 99 needs 100 rows.
    for (const biff::CellRange& range : sheet.merged) {
        rows = std::max<std::size_t>(rows, std::size_t{range.last_row} + 1);
        columns = std::max<std::size_t>(columns, std::size_t{range.last_column} + 1);
    }
    if (rows > static_cast<std::size_t>(limits.rows) ||
        columns > static_cast<std::size_t>(limits.columns))
        return Error{ErrorCode::TooLarge,
                     QStringLiteral("資料有 %1 列、%2 欄，超過 %3 活頁簿的上限（%4 列、%5 欄）。")
                         .arg(rows)
                         .arg(columns)
                         .arg(limits.format_name)
                         .arg(limits.rows)
                         .arg(limits.columns)};
    // The size is in UTF-16 units: a character outside the basic plane counts as two of the 31.
    if (sheet.name.isEmpty() || sheet.name.size() > 31)
        return Error{ErrorCode::BadInput,
                     QStringLiteral("工作表名稱「%1」不合用（1 至 31 個字）。").arg(sheet.name)};
    if (longest_text > limits.text_length)
        return Error{ErrorCode::TooLarge,
                     QStringLiteral("儲存格文字超過 %1 個字。").arg(limits.text_length)};
    return {};
}

}  // namespace kp::workbook

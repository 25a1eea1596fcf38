#include "receivable_sheet.h"

#include "platform/workbook/text_import.h"
#include "query/engine/receivable_table.h"

#include <cstdint>

namespace kp::query {

workbook::Sheet Receivable_Sheet(const QStringList& lines, int kind_count) {
    workbook::Sheet sheet = workbook::Import_Tab_Text(lines, {kClassNo, kClassName, kStudNo, kStudName},
                                                      QStringLiteral("KP64480"));
    // "A1:" + Get_Excel_Col(7 + M) + "1" and the same for row 2, by number: an .xlsx sheet
    // goes on beyond column IV, the last one that Get_Excel_Col names.
    const auto last = static_cast<std::uint16_t>(kStudentColumns + kind_count - 1);
    workbook::Merge_And_Centre(sheet, workbook::biff::CellRange{0, 0, 0, last});
    workbook::Centre(sheet, workbook::biff::CellRange{1, 1, 0, last});
    workbook::Auto_Fit_Columns(sheet);
    return sheet;
}

}  // namespace kp::query

#include "receivable_sheet.h"

#include "platform/workbook/text_import.h"
#include "query/engine/excel_columns.h"
#include "query/engine/receivable_table.h"

namespace kp::query {

workbook::Sheet Receivable_Sheet(const QStringList& lines, int kind_count) {
    workbook::Sheet sheet = workbook::Import_Tab_Text(lines, {kClassNo, kClassName, kStudNo, kStudName},
                                                      QStringLiteral("KP64480"));
    const QString last = Get_Excel_Col(static_cast<std::int16_t>(kStudentColumns + kind_count));
    if (const auto title = workbook::A1_Range(QStringLiteral("A1:") + last + QLatin1Char('1')))
        workbook::Merge_And_Centre(sheet, *title);
    if (const auto headings = workbook::A1_Range(QStringLiteral("A2:") + last + QLatin1Char('2')))
        workbook::Centre(sheet, *headings);
    workbook::Auto_Fit_Columns(sheet);
    return sheet;
}

}  // namespace kp::query

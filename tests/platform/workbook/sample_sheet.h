#pragma once
// A small receivable sheet as the export makes it, for the tests of both workbook writers:
// text columns with leading zeros, amounts with and without thousands separators, a number
// beyond RK's 30 bits, empty cells, a heading that reads as a number, the title merged and
// centred over A1:I1, the headings centred and the widths fitted.

#include "platform/workbook/sheet.h"
#include "platform/workbook/text_import.h"

namespace kp::test {

inline workbook::Sheet Sample_Receivable_Sheet() {
    using namespace kp::workbook;
    Sheet sheet = Import_Tab_Text(
        {QStringLiteral("113/03 班級費用明細查詢"),
         QStringLiteral("班級編號\t班級名稱\t學生編號\t學生姓名\t應收\t實收\t欠繳\t學費\t"
                        "2024"),
         QStringLiteral("001\t大班\t00123\t王小明\t1,500\t1,500\t\t1,500\t"),
         QStringLiteral("001\t大班\t00124\t李小華\t1,500\t\t-1,500\t1,500\t"),
         QStringLiteral("002\t小班 A\t0\tAnn\t123,456,789\t1,000,000,000\t-2\t7\t")},
        {0, 1, 2, 3}, QStringLiteral("KP64480"));
    Merge_And_Centre(sheet, *A1_Range(QStringLiteral("A1:I1")));
    Centre(sheet, *A1_Range(QStringLiteral("A2:I2")));
    Auto_Fit_Columns(sheet);
    return sheet;
}

}  // namespace kp::test

#pragma once
// The sheet that the spreadsheet program makes of the export's text file: imported with the
// first four columns (class and student numbers and names) as text so that leading zeros
// stay, the title merged and centred over every column, the headings centred, the column
// widths fitted.

#include "platform/workbook/sheet.h"
#include "query/engine/receivable_table.h"

#include <QString>

#include <set>

namespace kp::query {

// The columns the import takes as text: class number and name, student number and name.
inline const std::set<int> kTextColumns{kClassNo, kClassName, kStudNo, kStudName};

// The sheet "KP64480" holding exactly what the import of the text file of the table gives
// (Receivable_Text_Lines, written in code page 950 and read back), made from the table in
// memory: the same cells, merged title, centred headings and fitted widths. The title and
// headings are held rows; the student rows are made from the table, which the sheet keeps,
// each time they are read.
workbook::Sheet Receivable_Sheet(ReceivableTable table, const QString& month_text);

// Merges and centres the title over the seven student columns and kind_count fee-kind
// columns (at most 249 for the .xls sheet's 256 columns), centres the headings and fits the
// widths; the sheet prints landscape, one page wide, with the title and headings on every page.
void Lay_Out_Receivable_Sheet(workbook::Sheet& sheet, int kind_count);

}  // namespace kp::query

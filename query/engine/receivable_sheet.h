#pragma once
// The sheet that the spreadsheet program makes of the export's text file: imported with the
// first four columns (class and student numbers and names) as text so that leading zeros
// stay, the title merged and centred over every column, the headings centred, the column
// widths fitted.

#include "platform/workbook/sheet.h"

#include <QStringList>

namespace kp::query {

// The sheet "KP64480" of the text file's lines; kind_count is the number of fee-kind columns
// after the seven student columns (at most 249 for the .xls sheet's 256 columns).
workbook::Sheet Receivable_Sheet(const QStringList& lines, int kind_count);

}  // namespace kp::query

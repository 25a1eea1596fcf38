#pragma once
// Writes a sheet as an Office Open XML workbook (.xlsx) through libxlsxwriter: the same cells,
// number formats, alignments, merged ranges, column widths, font and print setup as the .xls
// writer gives it, within the format's far larger sheet.

#include "platform/core/expected.h"
#include "platform/workbook/sheet.h"

#include <QString>

namespace kp::workbook::xlsx {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;  // A to XFD
inline constexpr int kMaxTextLength = 32767;

}  // namespace kp::workbook::xlsx

namespace kp::workbook {

// Writes the .xlsx file at path in one step: on failure no partly written file is left and
// an earlier file of that name is unchanged. Fails, writing nothing, when the sheet passes the
// format's limits (1,048,576 rows, 16,384 columns, 32,767 characters in a cell, 31 in the
// sheet name). The error names the file's folder.
Status Save_Xlsx_Workbook(const Sheet& sheet, const QString& path);

}  // namespace kp::workbook

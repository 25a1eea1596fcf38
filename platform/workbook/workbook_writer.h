#pragma once
// Writes a sheet as an Excel 97-2003 workbook (.xls): the BIFF8 workbook stream (globals with
// fonts, formats, XFs, the sheet entry and the shared string table; then the sheet with its
// column widths, rows, cells, window and merged ranges) inside an OLE2 compound file.

#include "platform/core/expected.h"
#include "platform/workbook/sheet.h"

#include <QByteArray>
#include <QString>

namespace kp::workbook {

// The workbook stream of the sheet. Fails, writing nothing, when the sheet passes the format's
// limits: 65,536 rows, 256 columns, 32,767 characters in a cell, 31 in the sheet name.
Expected<QByteArray> Workbook_Stream(const Sheet& sheet);

// Writes the .xls file at path in one step: on failure no partly written file is left and an
// earlier file of that name is unchanged. The error names the file's folder.
Status Save_Workbook(const Sheet& sheet, const QString& path);

}  // namespace kp::workbook

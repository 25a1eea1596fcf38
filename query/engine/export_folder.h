#pragma once
// The free workbook name in the export folder (shared/base/export_folder.h).

#include "shared/base/export_folder.h"

#include <QString>

namespace kp::query {

// True when a spreadsheet program holds the file open: its lock file stands beside it
// (".~lock.<name>#" of LibreOffice, "~$<name>" of Excel).
bool Is_Held_Open(const QString& path);

// The first of KP64480.xls, KP64480_1.xls, KP64480_2.xls, … (with the extension given) in
// folder that is free after an attempt to delete it; a file held open by a spreadsheet
// program is not deleted.
QString Choose_Workbook_Name(const QString& folder,
                             const QString& extension = QStringLiteral("xls"));

}  // namespace kp::query

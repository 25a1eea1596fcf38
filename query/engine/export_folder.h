#pragma once
// Where the export goes: the folder "C:\QOV_wk" (under the folder that stands for drive C,
// see Drive_C), made when missing, else drive C itself; and the free workbook name in it.

#include <QString>

namespace kp::query {

// True when the folder exists afterwards: it exists, or its parent can be ensured and the
// folder made in it. One trailing "/" (or "\") is dropped first; an empty path gives false,
// and so does any error of the file system.
bool Ensure_Folder(const QString& path);

// Drive_C() + "QOV_wk" when Ensure_Folder makes it available, else Drive_C() itself; without
// a trailing separator.
QString Export_Folder();

// True when a spreadsheet program holds the file open: its lock file stands beside it
// (".~lock.<name>#" of LibreOffice, "~$<name>" of Excel).
bool Is_Held_Open(const QString& path);

// The first of KP64480.xls, KP64480_1.xls, KP64480_2.xls, … (with the extension given) in
// folder that is free after an attempt to delete it; a file held open by a spreadsheet
// program is not deleted.
QString Choose_Workbook_Name(const QString& folder, const QString& extension = QStringLiteral("xls"));

}  // namespace kp::query

#pragma once
// The work database file and the recreation of its tables. The notice program recreates the
// three work tables at every start, so a table always has exactly the fields of its layout,
// whatever an older copy of the file held. Column types are enforced by CHECK constraints
// (Integer within 16 bits, Long within 32 bits, Text(n) at most n characters) and SORT_NO is
// the primary key, so the file refuses what the Jet tables refused.

#include "platform/core/expected.h"
#include "platform/workdb/work_tables.h"

#include <QString>

namespace kp::workdb {

// "Y" when the file system reports the path (any file or folder, hidden ones included), "N"
// otherwise.
QString File_Exists(const QString& path);

// Makes sure that a usable database file exists at path: creates it when nothing is there,
// replaces a file that cannot be opened as a database. "Y" when it got that far, "N" when a
// step failed (the later open then reports it).
QString Ensure_Print_Mdb(const QString& path);

// Drops the layout's table (a missing table is no error) and creates it afresh, empty, in the
// database at path; creates the folder, and the file when no file is there. Fails with
// "起始暫存檔時發生錯誤：", a line break and the engine's description; then the table is as
// it was before.
Status Make_Work_Table(const QString& path, const TableLayout& layout);

// Make_Work_Table for WK_KP63370_2, WK_KP63370_3 and WK_KP63370_4.
Status Make_Print_Work_Table(const QString& path);
Status Make_Print_Work_Table_x(const QString& path);
Status Make_Print_Work_Table_Y(const QString& path);

// The CREATE TABLE text of a layout. utf16: the file keeps its texts in UTF-16, where the
// byte length halved is the number of characters as the programs count them.
QString Create_Table_Sql(const TableLayout& layout, bool utf16);

}  // namespace kp::workdb

#pragma once
// What a spreadsheet's import of a tab-separated text file puts into a sheet: one row a line,
// one cell a field, consecutive tabs giving empty fields. Columns imported as text keep their
// field exactly (leading zeros included); the other columns are in the general format, where
// a field that reads as a number becomes a number and anything else stays text.

#include "platform/workbook/sheet.h"

#include <QString>
#include <QStringList>

#include <set>

namespace kp::workbook {

// The cell a field becomes in a general-format column: empty for an empty field; a number for
// an optionally signed decimal number, shown with thousands separators ("#,##0") when the
// field had them (1,500 and -1,500); text for everything else, unchanged. A field that would
// be a formula or a date to a spreadsheet stays text here.
Cell Import_General_Field(const QString& field);

// The sheet of the lines; text_columns lists the columns (from 0) imported as text.
Sheet Import_Tab_Text(const QStringList& lines, const std::set<int>& text_columns,
                      const QString& sheet_name);

}  // namespace kp::workbook

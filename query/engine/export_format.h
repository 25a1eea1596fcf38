#pragma once
// The workbook format of the export: Excel 97-2003 (.xls), as it always was, or Office Open
// XML (.xlsx) for sheets beyond the old one's 65,536 rows and 256 columns. The clerk's choice
// is the setting "format" in KP64480.ini beside the program: "key = value" lines in code page
// 950, "#" starting a comment, the file's name in any case; without the file or the key, .xls.

#include "platform/core/expected.h"

#include <QString>

#include <optional>

namespace kp::query {

enum class WorkbookFormat { Xls, Xlsx };

// The settings file beside the program.
inline const QString kSettingsFileName = QStringLiteral("KP64480.ini");

// "xls" or "xlsx": the format's name, also the workbook file's extension.
QString Format_Name(WorkbookFormat format);

// The format of a name, "xls" or "xlsx" in any case and blanks around; nullopt for another.
std::optional<WorkbookFormat> Format_Named(const QString& name);

// The format that KP64480.ini in app_dir chooses, .xls without the file or the key. Fails,
// naming the file, when it cannot be read or holds a line, a key or a value it does not know.
Expected<WorkbookFormat> Read_Workbook_Format(const QString& app_dir);

}  // namespace kp::query

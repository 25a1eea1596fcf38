#pragma once
// The due date of the notices and the dates typed on the notice form. DUE_DATE.TXT beside
// the program remembers the last due date that was really printed, one line in code page 950
// (read as DUE_DATE.TXT, written as DUE_DATE.txt; the name matched without regard to case).

#include "platform/core/expected.h"

#include <QString>

#include <optional>

namespace kp::notice {

// The first line of DUE_DATE.TXT in app_dir; nullopt when there is no such file.
std::optional<QString> Read_Due_Date(const QString& app_dir);

// Creates or overwrites DUE_DATE.TXT in app_dir with one line: the due date as Format_Roc_Date
// writes it (an empty date gives an empty line). Fails with the file's error; the old file
// then stays as it was.
Status Save_Due_Date(const QString& app_dir, const QString& due_date);

// A date box's text after the clerk leaves it: empty stays empty, a date that Check_Roc_Date
// accepts comes back in display form ("1130331" → "113/03/31"); nullopt for a refused date.
std::optional<QString> Checked_Roc_Date(const QString& text);

}  // namespace kp::notice

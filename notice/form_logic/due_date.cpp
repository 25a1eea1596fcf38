/*
 * Keeps one remembered date in a small text file beside the program and normalises typed dates.
 * Reading returns the stored line unchecked, while saving and checking both put the date through
 * Format_Roc_Date.
 */
#include "due_date.h"

#include "shared/base/roc_calendar.h"
#include "shared/base/text_files.h"

namespace kp::notice {
namespace {

QString Due_Date_Path(const QString& app_dir, const QString& name) {
    return Suite_Path(app_dir + name);
}

}  // namespace

std::optional<QString> Read_Due_Date(const QString& app_dir) {
    const std::optional<QStringList> lines =
        Read_Text_Lines(Due_Date_Path(app_dir, QStringLiteral("DUE_DATE.TXT")));
    if (!lines) return std::nullopt;
    // A file without lines gives an empty date, which callers can tell from nullopt.
    return lines->isEmpty() ? QString() : lines->first();
}

Status Save_Due_Date(const QString& app_dir, const QString& due_date) {
    return Write_Text_Lines(Due_Date_Path(app_dir, QStringLiteral("DUE_DATE.txt")),
                            {Format_Roc_Date(due_date)});
}

std::optional<QString> Checked_Roc_Date(const QString& text) {
    // Tested first, so that a cleared box is not refused as a bad date.
    if (text.isEmpty()) return text;
    if (!Check_Roc_Date(text)) return std::nullopt;
    return Format_Roc_Date(text);
}

}  // namespace kp::notice

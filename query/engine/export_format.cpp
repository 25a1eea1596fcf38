/*
 * Settles the workbook format from an optional settings file. The file's lines are parsed into
 * keys and values, and the value is compared with what Format_Name gives, so the names accepted
 * here and the file extension share one spelling. A missing file or key falls back to .xls; other
 * trouble comes back as an error with the path in it.
 */
#include "export_format.h"

#include "platform/remote/key_values.h"
#include "shared/base/text_files.h"

#include <QDir>
#include <QFileInfo>

namespace kp::query {

QString Format_Name(WorkbookFormat format) {
    return format == WorkbookFormat::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls");
}

std::optional<WorkbookFormat> Format_Named(const QString& name) {
    const QString key = name.trimmed().toLower();
    for (const WorkbookFormat format : {WorkbookFormat::Xls, WorkbookFormat::Xlsx})
        if (key == Format_Name(format)) return format;
    return std::nullopt;
}

Expected<WorkbookFormat> Read_Workbook_Format(const QString& app_dir) {
    const QString path = Suite_Path(app_dir + QLatin1Char('/') + kSettingsFileName);
    if (!QFileInfo::exists(path)) return WorkbookFormat::Xls;
    const QString where = QDir::toNativeSeparators(path);
    const std::optional<QStringList> lines = Read_Text_Lines(path);
    // The file exists at this point, so failing to read it is an error and not the silent default.
    if (!lines) return Error{ErrorCode::FileFailed, QStringLiteral("無法讀取設定檔 %1").arg(where)};
    const auto values = platform::Parse_Key_Values(*lines, {QStringLiteral("format")});
    if (!values)
        return Error{ErrorCode::BadInput,
                     QStringLiteral("設定檔 %1 %2").arg(where, values.error().message)};
    const auto format = values->find(QStringLiteral("format"));
    if (format == values->end()) return WorkbookFormat::Xls;
    if (const auto named = Format_Named(format->second)) return *named;
    return Error{ErrorCode::BadInput,
                 QStringLiteral("設定檔 %1 的 format「%2」不合用，請填 xls 或 xlsx。")
                     .arg(where, format->second)};
}

}  // namespace kp::query

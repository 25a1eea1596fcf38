#include "export_folder.h"

#include "shared/base/text_files.h"
#include "shared/base/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kp::query {
namespace {

// Deletes the file unless a spreadsheet program holds it; true when no file of that name is
// left.
bool Try_Delete(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    if (!Is_Held_Open(path)) QFile::remove(path);
    return !QFileInfo::exists(path);
}

}  // namespace

bool Is_Held_Open(const QString& path) {
    const QFileInfo file(path);
    const QDir folder = file.dir();
    return QFileInfo::exists(
               folder.filePath(QStringLiteral(".~lock.") + file.fileName() + QLatin1Char('#'))) ||
           QFileInfo::exists(folder.filePath(QStringLiteral("~$") + file.fileName()));
}

QString Choose_Workbook_Name(const QString& folder, const QString& extension) {
    const QDir dir(folder);
    QString name = QStringLiteral("KP64480.") + extension;
    for (int i = 1; !Try_Delete(dir.filePath(name)); ++i)
        name = QStringLiteral("KP64480_%1.").arg(i) + extension;
    return name;
}

}  // namespace kp::query

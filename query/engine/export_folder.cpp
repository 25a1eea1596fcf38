#include "export_folder.h"

#include "shared/base/text_files.h"
#include "shared/base/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kp::query {
namespace {

bool Is_Folder(const QString& path) { return QFileInfo(path).isDir(); }

// Deletes the file unless a spreadsheet program holds it; true when no file of that name is
// left.
bool Try_Delete(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    if (!Is_Held_Open(path)) QFile::remove(path);
    return !QFileInfo::exists(path);
}

}  // namespace

bool Ensure_Folder(const QString& path) {
    QString folder = QDir::fromNativeSeparators(path);
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    if (Is_Folder(folder)) return true;
    if (folder.isEmpty()) return false;
    QString parent = folder;
    Split_Token(parent, QStringLiteral("/"), kSplitFromEnd);
    // Below the Unix root the parent of "/name" is "/", not empty text.
    if (parent.isEmpty() && folder.startsWith(QLatin1Char('/'))) parent = QStringLiteral("/");
    if (!Ensure_Folder(parent)) return false;
    return QDir().mkdir(folder) || Is_Folder(folder);
}

QString Export_Folder() {
    QString drive = Drive_C();
    const QString export_folder = drive + QStringLiteral("QOV_wk");
    if (Ensure_Folder(export_folder)) return export_folder;
    if (drive.size() > 1 && drive.endsWith(QLatin1Char('/'))) drive.chop(1);
    return drive;
}

bool Is_Held_Open(const QString& path) {
    const QFileInfo file(path);
    const QDir folder = file.dir();
    return QFileInfo::exists(folder.filePath(QStringLiteral(".~lock.") + file.fileName() +
                                             QLatin1Char('#'))) ||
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

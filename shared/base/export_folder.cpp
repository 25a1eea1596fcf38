/*
 * Makes a folder by recursion: a call drops the last name, ensures what remains, then makes its
 * own level, stopping at a folder that exists or at empty text. The export location falls back to
 * the drive folder when this fails.
 */
#include "export_folder.h"

#include "shared/base/text_files.h"
#include "shared/base/text_helpers.h"

#include <QDir>
#include <QFileInfo>

namespace kp {
namespace {

bool Is_Folder(const QString& path) { return QFileInfo(path).isDir(); }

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
    // mkdir also fails when the folder has appeared since the test above, so a second look counts
    // that as success.
    return QDir().mkdir(folder) || Is_Folder(folder);
}

QString Export_Folder() {
    QString drive = Drive_C();
    const QString export_folder = drive + QStringLiteral("QOV_wk");
    if (Ensure_Folder(export_folder)) return export_folder;
    if (drive.size() > 1 && drive.endsWith(QLatin1Char('/'))) drive.chop(1);
    return drive;
}

}  // namespace kp

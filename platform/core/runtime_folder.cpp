/*
 * Gives Qt a private runtime folder by creating or reusing one under the temp folder, and leaves
 * the environment unchanged if a step fails.
 */
#include "runtime_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
#include <unistd.h>
#endif

namespace kp::platform {

void Ensure_Runtime_Folder() {
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const uid_t user = getuid();
    const QString folder = QDir::temp().filePath(QStringLiteral("runtime-%1").arg(user));
    if (!QDir().mkpath(folder)) return;
    const QFileInfo info(folder);
    // mkpath also succeeds for a folder that already exists, and isDir follows links, so link and
    // owner are checked separately.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != user) return;
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadUser | QFile::WriteUser | QFile::ExeUser))
        return;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
#endif
}

}  // namespace kp::platform

/*
 * Builds the path and the argument text for starting the maintenance program; the caller does the
 * starting.
 */
#include "message_maintenance.h"

#include "shared/base/text_files.h"

#include <QFileInfo>
#include <QStringList>

namespace kp::notice {

QString Maintenance_Program(const QString& app_dir) {
    const QString relative = QStringLiteral("..\\EXEFILE\\kp69930");
    const QString windows_name = Suite_Path(app_dir + relative + QStringLiteral(".EXE"));
#ifndef Q_OS_WIN
    // The plain name is used only if it is an existing file. When neither exists, the .EXE path is
    // returned, so the result is a path even then.
    if (!QFileInfo(windows_name).isFile()) {
        const QString plain = Suite_Path(app_dir + relative);
        if (QFileInfo(plain).isFile()) return plain;
    }
#endif
    return windows_name;
}

QString Maintenance_Arguments(const QString& user_id, const QString& user_name,
                              const QString& branch, const QString& school_name) {
    return QStringList{user_id, user_name, branch, school_name}.join(QLatin1Char(' '));
}

}  // namespace kp::notice

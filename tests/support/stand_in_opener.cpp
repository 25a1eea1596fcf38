/*
 * Puts a small shell script ahead of the real xdg-open on PATH and reads back the log it keeps.
 */
#include "stand_in_opener.h"

#include <QFile>

namespace kp::test {

StandInOpener::StandInOpener(int exit_status) : previous_path_(qgetenv("PATH")) {
    QFile script(folder_.filePath(QStringLiteral("xdg-open")));
    if (!folder_.isValid() || !script.open(QIODevice::WriteOnly)) return;
    const QByteArray opened = QFile::encodeName(folder_.filePath(QStringLiteral("opened")));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    if (exit_status != 0) script.write("echo 'xdg-open: no method available for opening' >&2\n");
    script.write("exit " + QByteArray::number(exit_status) + "\n");
    // Closed before use: this flushes the script, and Linux refuses to execute a file still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(folder_.path()) + ':' + previous_path_);
    ready_ = true;
}

// Puts back the PATH saved at construction, so nested objects must end in reverse order.
StandInOpener::~StandInOpener() { qputenv("PATH", previous_path_); }

QStringList StandInOpener::Opened() const {
    QFile file(folder_.filePath(QStringLiteral("opened")));
    // The script creates the log on its first call; no file means nothing was opened.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace kp::test

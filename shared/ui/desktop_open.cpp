#include "desktop_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kp::ui {
namespace {

// How long xdg-open may take to answer. It fails within moments when it finds no program; one
// still running by then is waiting for the program it started.
constexpr int kAnswerMilliseconds = 5000;
// How often the wait lets the windows paint.
constexpr int kPollMilliseconds = 100;

bool Open_With_Xdg_Open(const QString& opener, const QString& path) {
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({path});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    if (!process->waitForStarted()) {
        process->deleteLater();
        return false;
    }
    for (int waited = 0; waited < kAnswerMilliseconds; waited += kPollMilliseconds) {
        if (process->waitForFinished(kPollMilliseconds))
            return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Still running: it holds the program it started; it cleans itself up when it ends.
    return true;
}

}  // namespace

bool Open_With_Desktop(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) return Open_With_Xdg_Open(opener, absolute);
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

}  // namespace kp::ui

/*
 * Runs a program on the caller's own input and output channels and blocks until it ends, in short
 * waits between which the windows repaint.
 */
#include "run_and_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

namespace kp::platform {
namespace {

// How often the wait lets the windows paint.
constexpr int kPollMilliseconds = 100;

}  // namespace

bool Run_And_Wait(const QString& program, const QString& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(QProcess::splitCommand(arguments));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted()) return false;
    // The state decides, as waitForFinished also returns false when the process has already ended.
    while (process.state() != QProcess::NotRunning) {
        if (!process.waitForFinished(kPollMilliseconds)) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    return true;
}

}  // namespace kp::platform

#pragma once
// Runs a program with its standard error on a pseudo-terminal, as when a clerk starts it in a
// terminal window, and its standard output on a pipe; answers what each received, the
// terminal's bytes unchanged (no newline translation).

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kp::test {

struct TerminalRun {
    int exit_code = -1;
    QString out;
    QByteArray terminal;  // what the program wrote to standard error
};

inline TerminalRun Run_With_Terminal_Stderr(const QString& program, const QStringList& arguments,
                                            const QProcessEnvironment& environment) {
    TerminalRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (terminal < 0) {
        close(master);
        return run;
    }
    termios settings{};
    tcgetattr(terminal, &settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(terminal, TCSANOW, &settings);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
            run.terminal.append(buffer, n);
    };
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([terminal] { dup2(terminal, STDERR_FILENO); });
    process.start(program, arguments);
    close(terminal);
    // The terminal holds little; it is read while the program runs so that it never blocks.
    for (int waited = 0; !process.waitForFinished(20) && waited < 120000; waited += 20) drain();
    drain();
    close(master);
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

}  // namespace kp::test

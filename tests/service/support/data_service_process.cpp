/*
 * Runs the fee-data-service as a child process for tests, either as a long-lived object or once to
 * its end. Start writes the key file and the configuration into a temporary folder, launches the
 * program with its output going to a log file there, and polls that log until the listening line
 * yields the port and address. The log bytes gathered so far are shared state: Start, Output and
 * Stop extend them through Read_Log. Waiting is done by blocking QProcess calls, so no event loop
 * is needed.
 */
#include "data_service_process.h"

#include "shared/base/text_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace kp::test {
namespace {

Status Write_Utf8(const QString& path, const QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Error{ErrorCode::QueryFailed, QStringLiteral("cannot write ") + path};
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return {};
}

// Merging the channels puts standard error in the same place as standard output, whether the
// caller then sends it to a file or reads it from the process.
void Prepare(QProcess& process, const QString& config_path) {
    process.setProgram(QStringLiteral(KP_DATA_SERVICE_PATH));
    process.setArguments({QStringLiteral("--config"), config_path});
    process.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // Runs in the child between fork and exec, and the setting survives the exec. The kernel ties
    // it to the thread that forked, so the service is also killed if that thread ends before the
    // test process does.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
}

}  // namespace

Expected<std::unique_ptr<DataServiceProcess>> DataServiceProcess::Start(
    const DataServiceOptions& options) {
    // Owned from the start, so an early return below runs the destructor, which kills a process
    // already launched and then lets the folder go.
    std::unique_ptr<DataServiceProcess> service(new DataServiceProcess);
    if (!service->folder_.isValid())
        return Error{ErrorCode::QueryFailed, QStringLiteral("no temporary folder")};
    const QString enc = service->folder_.filePath(QStringLiteral("Enc.rpt"));
    if (Status s = Write_Text_Lines(enc, options.enc_lines); !s) return s.error();
    const QString config = service->folder_.filePath(QStringLiteral("service.conf"));
    QStringList lines{QStringLiteral("listen = 127.0.0.1:0"),
                      QStringLiteral("connect = ") + options.connect,
                      QStringLiteral("enc = Enc.rpt")};
    lines += options.more_config;
    if (Status s = Write_Utf8(config, lines); !s) return s.error();

    Prepare(service->process_, config);
    service->process_.setStandardOutputFile(
        service->folder_.filePath(QStringLiteral("service.log")));
    service->process_.start();
    if (!service->process_.waitForStarted(10000))
        return Error{ErrorCode::QueryFailed, QStringLiteral("fee-data-service did not start: ") +
                                                 service->process_.errorString()};

    static const QRegularExpression listening(
        QStringLiteral("listening on (https?)://127\\.0\\.0\\.1:(\\d+)"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        service->Read_Log();
        const auto match = listening.match(QString::fromUtf8(service->log_));
        if (match.hasMatch()) {
            service->port_ = static_cast<quint16>(match.captured(2).toUInt());
            service->address_ =
                QStringLiteral("%1://127.0.0.1:%2/").arg(match.captured(1)).arg(service->port_);
            return service;
        }
        if (service->process_.state() == QProcess::NotRunning) break;
        // Serves as the pause between polls, but returns at once when the service ends and updates
        // the state tested above.
        service->process_.waitForFinished(50);
    }
    // Picks up what was printed between the last read and the end, so the error carries the
    // service's final words.
    service->Read_Log();
    return Error{ErrorCode::QueryFailed, QStringLiteral("fee-data-service did not listen:\n") +
                                             QString::fromUtf8(service->log_)};
}

DataServiceProcess::~DataServiceProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

// The size of log_ doubles as the file offset: with 120 bytes held, reading resumes at byte 120.
// Raw bytes are kept and decoded only as a whole, so a UTF-8 character split between two reads
// comes out intact.
void DataServiceProcess::Read_Log() {
    QFile log(folder_.filePath(QStringLiteral("service.log")));
    if (!log.open(QIODevice::ReadOnly) || !log.seek(log_.size())) return;
    log_ += log.readAll();
}

QString DataServiceProcess::Output(int request_lines, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        Read_Log();
        if (log_.count(" client=") >= request_lines) break;
        // Tested after the read, so output written before a noticed end is included. On a timeout
        // the text may hold fewer request lines than asked for.
        if (timer.elapsed() >= timeout.count() || process_.state() == QProcess::NotRunning) break;
        process_.waitForFinished(100);
    }
    return QString::fromUtf8(log_);
}

int DataServiceProcess::Stop() {
    if (process_.state() == QProcess::NotRunning) return process_.exitCode();
    // A frozen service does not act on SIGTERM while stopped, so after Freeze this runs into the
    // 20 second limit and ends in the kill.
    process_.terminate();
    if (!process_.waitForFinished(20000)) {
        process_.kill();
        process_.waitForFinished(10000);
        return -1;
    }
    Read_Log();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

qint64 DataServiceProcess::Peak_Memory_Kib() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (process_.state() == QProcess::NotRunning || !status.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    const auto match = peak.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// SIGSTOP reaches a process's threads one after another: a worker may go on answering for
// milliseconds on a busy machine, so the freeze is waited for on every thread.
void DataServiceProcess::Freeze() {
    if (process_.state() == QProcess::NotRunning) return;
    const auto pid = static_cast<pid_t>(process_.processId());
    ::kill(pid, SIGSTOP);
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        bool all_stopped = true;
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly)) continue;  // a thread that just ended
            const QByteArray line = stat.readAll();
            // The thread name stands in parentheses and may itself contain ") ", so the last one
            // is taken: in "4321 (a) b) T 1" the state letter is the T after it.
            const qsizetype after_name = line.lastIndexOf(") ");
            if (after_name < 0 || after_name + 2 >= line.size() || line.at(after_name + 2) != 'T')
                all_stopped = false;
        }
        if (all_stopped) return;
        QThread::usleep(200);
    }
}

ServiceExit Run_Service_To_End(const QStringList& config_lines, const QStringList& enc_lines,
                               std::chrono::milliseconds timeout) {
    QTemporaryDir folder;
    if (!enc_lines.isEmpty()) {
        if (!Write_Text_Lines(folder.filePath(QStringLiteral("Enc.rpt")), enc_lines))
            return {-1, QStringLiteral("cannot write Enc.rpt")};
    }
    const QString config = folder.filePath(QStringLiteral("service.conf"));
    if (!Write_Utf8(config, config_lines))
        return {-1, QStringLiteral("cannot write the configuration")};
    QProcess process;
    Prepare(process, config);
    process.start();
    ServiceExit result;
    // Also false when the program could not be started; the result then keeps its default exit
    // code of -1.
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(10000);
        result.output = QString::fromUtf8(process.readAll());
        return result;
    }
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

}  // namespace kp::test

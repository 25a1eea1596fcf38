#pragma once
// The built fee-data-service, run by a test: a configuration and an Enc.rpt of its own in a
// fresh temporary folder, any free port on loopback (the service picks it and reports it), and
// a stop that happens whatever the test does: the destructor kills the process, and on Linux
// the process is also killed when the test process dies. What the service prints goes to a file
// in its folder, not a pipe, so that a long run never blocks it on a full pipe that no one reads.
//
//   auto service = kp::test::DataServiceProcess::Start({db->Connect_String()});
//   ASSERT_TRUE(service.ok()) << service.error().message.toStdString();
//   ... (*service)->Address() is "http://127.0.0.1:<port>/" ...

#include "platform/core/expected.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace kp::test {

// The key lines the service is given unless a test says otherwise.
inline const QString kTestSignKey = QStringLiteral("測試簽章金鑰 sign-key");
inline const QString kTestAccessKey = QStringLiteral("test-access-key");

struct DataServiceOptions {
    QString connect;                                      // the database's ODBC connection string
    QStringList enc_lines{kTestSignKey, kTestAccessKey};  // Enc.rpt
    QStringList more_config;                              // further "key = value" lines
};

class DataServiceProcess {
public:
    // Starts the service and waits (up to 30 s) until it listens. Fails with everything the
    // service printed when it ends or does not listen in time.
    static Expected<std::unique_ptr<DataServiceProcess>> Start(const DataServiceOptions& options);
    ~DataServiceProcess();
    DataServiceProcess(const DataServiceProcess&) = delete;
    DataServiceProcess& operator=(const DataServiceProcess&) = delete;

    QString Address() const { return address_; }  // "<scheme>://127.0.0.1:<port>/"
    quint16 Port() const { return port_; }
    qint64 Pid() const { return process_.processId(); }
    QString Folder() const { return folder_.path(); }  // also holds service.log

    // Everything the service printed so far; waits up to timeout until at least request_lines
    // request lines ("client=") have come.
    QString Output(int request_lines = 0,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // SIGTERM, then waits for the end. Returns its exit code (-1 when it had to be killed).
    int Stop();

    // The most memory the service has held so far (its peak resident size), in KiB; -1 when
    // it is not running.
    qint64 Peak_Memory_Kib() const;

    // SIGSTOP: the service keeps its sockets and answers nothing, as a hung server does (the
    // kernel still accepts connections). Returns once every thread of it has stopped. The
    // destructor ends it all the same.
    void Freeze();

private:
    DataServiceProcess() = default;
    void Read_Log();  // appends what came to the log since the last read

    QTemporaryDir folder_;
    QProcess process_;
    QByteArray log_;
    QString address_;
    quint16 port_ = 0;
};

struct ServiceExit {
    int exit_code = -1;  // -1: still running after the timeout (then killed)
    QString output;
};

// Runs the service with exactly these configuration lines (in a temporary folder, next to an
// Enc.rpt of enc_lines unless enc_lines is empty) until it ends; for tests of bad settings.
ServiceExit Run_Service_To_End(const QStringList& config_lines, const QStringList& enc_lines,
                               std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace kp::test

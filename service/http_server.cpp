#include "http_server.h"

#include "platform/remote/wire_protocol.h"
#include "service/access_log.h"
#include "service/stop_signal.h"
#include "service/worker_pool.h"

#include <httplib.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace kp::service {
namespace {

using platform::WireError;

// What the handler of the current request found, for the log line written after the answer.
struct Handled {
    bool set = false;
    QString outcome;
    int rows = 0;
    qint64 milliseconds = 0;
};
thread_local Handled handled;

QString Outcome_Of_Status(int status) {
    if (status == 413) return platform::Error_Code(WireError::TooLarge);
    if (status == 400) return platform::Error_Code(WireError::Malformed);
    return QStringLiteral("http_%1").arg(status);
}

void Print(const QString& text) {
    Write_Log_Line(QStringLiteral("fee-data-service: ") + text);
}

void Configure(httplib::Server& server, const ServiceConfig& config, const ServiceSecrets& secrets,
               StopSignal& stop) {
    server.new_task_queue = [&config, &stop] {
        return new WorkerPool(config.workers, config.connect, config.timeout, stop);
    };
    server.set_payload_max_length(static_cast<std::size_t>(config.max_body));
    server.set_read_timeout(config.timeout);
    server.set_write_timeout(config.timeout);
    server.set_tcp_nodelay(true);  // answers go out at once, not after the peer's delayed ACK
    server.set_keep_alive_max_count(100);
    server.set_keep_alive_timeout(2);  // an idle clerk's connection frees its worker soon

    server.Post(".*", [&config, &secrets](const httplib::Request& request,
                                           httplib::Response& response) {
        QElapsedTimer timer;
        timer.start();
        const Answer answer =
            Answer_Query(QByteArray::fromStdString(request.body), secrets, config.max_rows,
                         WorkerPool::Current_Database());
        response.status = answer.status;
        response.set_content(answer.body.toStdString(), "application/json; charset=utf-8");
        handled = Handled{true, answer.outcome, answer.rows, timer.elapsed()};
    });

    server.set_error_handler([&config](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;  // an answer of ours
        QByteArray body;
        if (response.status == 413)
            body = platform::Encode_Error(
                WireError::TooLarge,
                QStringLiteral("要求超過 %1 位元組的上限").arg(config.max_body));
        else
            body = platform::Encode_Error(WireError::Malformed,
                                          QStringLiteral("只接受以 POST 送出的查詢要求"));
        response.set_content(body.toStdString(), "application/json; charset=utf-8");
    });

    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        const QString client = QStringLiteral("%1:%2")
                                   .arg(QString::fromStdString(request.remote_addr))
                                   .arg(request.remote_port);
        const Handled h = handled.set ? handled : Handled{true, Outcome_Of_Status(response.status)};
        handled = Handled{};
        Write_Log_Line(Access_Log_Line(QDateTime::currentDateTimeUtc(), client, h.outcome, h.rows,
                                       h.milliseconds));
    });
}

}  // namespace

int Serve(const ServiceConfig& config, const ServiceSecrets& secrets) {
#ifndef _WIN32
    // Block the stop signals in every thread made from here on; one thread waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
#endif

    StopSignal stop;  // outlives the server and its workers
    std::unique_ptr<httplib::Server> server;
    const bool tls = !config.tls_cert.isEmpty();
    if (tls) {
        server = std::make_unique<httplib::SSLServer>(config.tls_cert.toLocal8Bit().constData(),
                                                      config.tls_key.toLocal8Bit().constData());
    } else {
        server = std::make_unique<httplib::Server>();
    }
    if (!server->is_valid()) {
        Print(QStringLiteral("無法載入 TLS 憑證或私鑰（tls_cert、tls_key）"));
        return 1;
    }
    Configure(*server, config, secrets, stop);

    const std::string host = config.listen_host.toStdString();
    int port = config.listen_port;
    if (port == 0) {
        port = server->bind_to_any_port(host);
        if (port <= 0) port = -1;
    } else if (!server->bind_to_port(host, port)) {
        port = -1;
    }
    if (port < 0) {
        Print(QStringLiteral("無法在 %1:%2 接受連線").arg(config.listen_host).arg(config.listen_port));
        return 1;
    }

    std::atomic<bool> workers_done{false};
#ifndef _WIN32
    std::atomic<bool> stopping{false};
    std::thread signal_waiter([&] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        stopping = true;
        server->stop();
        // Running statements end, so that their workers come back. Again until they have: a
        // cancel that reaches PostgreSQL before its statement started is lost.
        while (!workers_done) {
            stop.Raise();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
#else
    static httplib::Server* running = server.get();
    std::signal(SIGINT, [](int) { running->stop(); });
    std::signal(SIGTERM, [](int) { running->stop(); });
#endif

    const QString shown_host =
        config.listen_host.contains(QLatin1Char(':')) ? QLatin1Char('[') + config.listen_host + QLatin1Char(']')
                                                      : config.listen_host;
    Print(QStringLiteral("listening on %1://%2:%3")
              .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), shown_host)
              .arg(port));
    const bool served = server->listen_after_bind();
    workers_done = true;

#ifndef _WIN32
    if (!stopping) pthread_kill(signal_waiter.native_handle(), SIGTERM);
    signal_waiter.join();
#endif
    Print(QStringLiteral("stopped"));
    return served || stopping ? 0 : 1;
}

}  // namespace kp::service

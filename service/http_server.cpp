#include "http_server.h"

#include "platform/remote/wire_protocol.h"
#include "service/access_log.h"
#include "service/connection_gate.h"
#include "service/request_framing.h"
#include "service/stop_signal.h"
#include "service/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>

namespace kp::service {
namespace {

using platform::WireError;

GateLimits Limits_Of(const ServiceConfig& config) {
    GateLimits limits;
    limits.max_connections = config.max_connections;
    limits.request_timeout = config.timeout;
    limits.idle_timeout = config.idle_timeout;
    limits.max_body = static_cast<std::size_t>(config.max_body);
    // Room for a few requests of the largest size whatever the default.
    limits.max_gathering = std::max(limits.max_gathering, 4 * (limits.max_body + kMaxHeaderBytes));
    return limits;
}

// Each open connection is a descriptor; the usual soft limit of 1024 would end accepting early.
void Allow_Descriptors(const ServiceConfig& config) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t wanted = static_cast<rlim_t>(config.max_connections) + 2 * config.workers + 64;
    if (limit.rlim_cur >= wanted) return;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

void Print(const QString& text) { Write_Log_Line(QStringLiteral("fee-data-service: ") + text); }

// POSTed queries go to Answer_Query on the worker's connection; nothing else is answered.
Answerer Query_Answerer(const ServiceConfig& config, const ServiceSecrets& secrets) {
    return [&config, &secrets](const HttpRequest& request) {
        if (request.method != "POST")
            return Answer{404,
                          platform::Encode_Error(WireError::Malformed,
                                                 QStringLiteral("只接受以 POST 送出的查詢要求")),
                          QStringLiteral("http_404"), 0};
        // The body stays in the request while it is answered.
        const QByteArray body =
            QByteArray::fromRawData(request.body.data(), qsizetype(request.body.size()));
        return Answer_Query(body, secrets, {config.max_rows, config.max_answer},
                            WorkerPool::Current_Database());
    };
}

}  // namespace

int Serve(const ServiceConfig& config, const ServiceSecrets& secrets) {
    // Block the stop signals in every thread made from here on; one thread waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::shared_ptr<TlsContext> tls;
    if (!config.tls_cert.isEmpty()) {
        auto loaded = TlsContext::Load(config.tls_cert, config.tls_key);
        if (!loaded) {
            Print(loaded.error().message);
            return 1;
        }
        tls = *loaded;
    }
    Allow_Descriptors(config);
    StopSignal stop;  // outlives the gate and the workers

    WorkerPool workers(config.workers, config.connect, config.timeout, stop);
    ConnectionGate gate(Query_Answerer(config, secrets), workers, tls, Limits_Of(config));
    const auto port = gate.Bind(config.listen_host, config.listen_port);
    if (!port) {
        workers.Shut_Down();
        Print(port.error().message);
        return 1;
    }

    std::atomic<bool> workers_done{false};
    std::atomic<bool> stopping{false};
    std::thread signal_waiter([&] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        stopping = true;
        gate.Stop();
        // Running statements end, so that their workers come back. Again until they have: a
        // cancel that reaches PostgreSQL before its statement started is lost.
        while (!workers_done) {
            stop.Raise();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    const QString shown_host = config.listen_host.contains(QLatin1Char(':'))
                                   ? QLatin1Char('[') + config.listen_host + QLatin1Char(']')
                                   : config.listen_host;
    Print(QStringLiteral("listening on %1://%2:%3")
              .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), shown_host)
              .arg(*port));
    gate.Run();
    workers.Shut_Down();  // answers under way finish while the gate can still take them back
    workers_done = true;

    if (!stopping) pthread_kill(signal_waiter.native_handle(), SIGTERM);
    signal_waiter.join();
    Print(QStringLiteral("stopped"));
    return stopping ? 0 : 1;
}

}  // namespace kp::service

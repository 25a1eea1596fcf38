#pragma once
// The service's HTTP front. One thread holds every connection that is not being answered: it
// accepts, completes TLS handshakes and gathers each request whole (framed by
// request_framing.h) before a worker sees it, so that idle, slow or trickling clients cost a
// buffer, never a worker. A worker reads the gathered request (http_exchange.h), answers it,
// writes one log line and hands a kept-alive connection back, unless the client's next
// request comes whole within a short linger: then it answers that one too, or, while other
// requests wait for a worker, queues it behind them.
//
// Bounds: a whole request (handshake, header and body) must arrive within request_timeout of
// its first byte; a connection idle for idle_timeout is closed; at max_connections the
// connection that has waited longest without a whole request is closed to let a new one in;
// when the requests not yet whole hold more than max_gathering bytes together, the connection
// holding most is closed (a clerk's request is small and comes at once).

#include "platform/core/expected.h"
#include "platform/remote/wire_protocol.h"
#include "service/http_exchange.h"
#include "service/query_handler.h"
#include "service/socket_channel.h"
#include "service/worker_pool.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kp::service {

struct GateLimits {
    int max_connections = 512;
    std::chrono::seconds request_timeout{30};  // also bounds writing one answer
    std::chrono::seconds idle_timeout{15};
    std::size_t max_body = 1 << 20;
    std::size_t max_gathering = 64 << 20;      // bytes of requests not yet whole, all together
    std::size_t keep_alive_requests = 100000;  // per connection, then it is closed
};

// The answer to one request, on a worker thread; outcome and rows go to the log line.
using Answerer = std::function<Answer(const HttpRequest& request)>;

struct Connection;

class ConnectionGate {
public:
    ConnectionGate(Answerer answer, WorkerPool& workers, std::shared_ptr<TlsContext> tls,
                   GateLimits limits);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Listens on host:port (port 0: any free one); returns the port taken.
    Expected<int> Bind(const QString& host, int port);

    // Serves until Stop; then closes every connection it holds. Answers under way finish on
    // their workers, whose connections are closed as they come back.
    void Run();
    void Stop();  // from any thread

private:
    void Accept_All();
    bool Make_Room();  // closes the connection that has waited longest; false when none is held
    void Close_Expired();
    void Close_Largest_While_Over();
    // Reads what came and frames it; c is reset when the connection ends or goes to a worker.
    void Advance(std::shared_ptr<Connection>& c);
    void Frame(std::shared_ptr<Connection>& c);
    void Refuse(Connection& c, const platform::Refusal& refusal);
    void Answer_In_Worker(const std::shared_ptr<Connection>& c, std::string request);
    // Answers one whole request on c; false when the connection is to be closed after it.
    bool Answer_One(Connection& c, std::string_view request);
    // Whether the client of c, just answered, sends again within a short linger (shorter
    // while another task waits for a worker).
    bool Next_Request_Comes(Connection& c) const;
    void Take_Returned();
    void Wake();

    Answerer answer_;
    WorkerPool& workers_;
    std::shared_ptr<TlsContext> tls_;
    GateLimits limits_;
    int listen_fd_ = -1;
    int wake_read_ = -1;
    int wake_write_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> open_{0};  // connections held here and on workers

    std::vector<std::shared_ptr<Connection>> held_;  // only the gate's thread touches it
    std::mutex returned_mutex_;
    std::vector<std::shared_ptr<Connection>> returned_;
};

}  // namespace kp::service

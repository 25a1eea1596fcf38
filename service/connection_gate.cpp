#include "connection_gate.h"

#include "service/access_log.h"
#include "service/request_framing.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace kp::service {

using Clock = std::chrono::steady_clock;

namespace {

// Deep enough that a burst of clients reconnecting at once is queued, not dropped (a dropped
// SYN is retried only after a second). The kernel caps it at net.core.somaxconn.
constexpr int kListenBacklog = 1024;

void Address_Of(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// Waits until fd is ready for the direction the channel asked for, or the deadline passes.
bool Wait_Until(int fd, SocketChannel::Io wanted, Clock::time_point deadline) {
    pollfd p{fd, static_cast<short>(wanted == SocketChannel::Io::Wait_Write ? POLLOUT : POLLIN), 0};
    for (;;) {
        const auto left =
            std::min<Clock::duration>(deadline - Clock::now(), std::chrono::minutes(1));
        if (left <= Clock::duration::zero()) return false;
        const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
        const timespec wait{static_cast<time_t>(seconds.count()),
                            static_cast<long>((left - seconds) / std::chrono::nanoseconds(1))};
        const int ready = ::ppoll(&p, 1, &wait, nullptr);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

}  // namespace

struct Connection {
    Connection(std::unique_ptr<SocketChannel> c, std::atomic<int>& open_count)
        : channel(std::move(c)), open(open_count) {}
    ~Connection() { --open; }

    std::unique_ptr<SocketChannel> channel;
    std::atomic<int>& open;
    std::string received;     // bytes not yet handed to a worker
    Clock::time_point since;  // when the present wait began
    bool gathering = false;   // a handshake or request under way (else idle)
    bool handshaken = false;
    bool continue_sent = false;
    bool wants_write = false;  // TLS needs the socket writable to go on
    std::size_t answered = 0;
    unsigned slow = 0;  // requests in a row that came later than a worker's spin
    std::string remote_ip;
    int remote_port = -1;
};

namespace {

// Writes first and second whole, in one send when they fit, waiting while the socket is full,
// until the deadline: a head sent alone would wake the client twice per answer.
bool Send_All(Connection& c, std::string_view first, std::string_view second,
              Clock::time_point deadline) {
    while (!first.empty() || !second.empty()) {
        const auto r = c.channel->Write(first, second);
        if (r.io == SocketChannel::Io::Done) {
            const std::size_t from_first = std::min(r.bytes, first.size());
            first.remove_prefix(from_first);
            second.remove_prefix(r.bytes - from_first);
        } else if (r.io == SocketChannel::Io::Closed ||
                   !Wait_Until(c.channel->Fd(), r.io, deadline)) {
            return false;
        }
    }
    return true;
}

// Appends what has come on c without waiting, up to a turn's share, so that the gate bounds
// what it gathers between two looks at the total; false when the connection has ended.
bool Read_Available(Connection& c, std::size_t most) {
    constexpr std::size_t kTurn = 64 * 1024;
    char buffer[16 * 1024];
    const std::size_t until = std::min(most, c.received.size() + kTurn);
    while (c.received.size() <= until) {  // more is refused by the framing anyway
        const auto r = c.channel->Read(buffer, sizeof buffer);
        if (r.io == SocketChannel::Io::Closed) return false;
        c.wants_write = r.io == SocketChannel::Io::Wait_Write;
        if (r.io != SocketChannel::Io::Done) break;
        if (!c.gathering) {
            c.gathering = true;
            c.since = Clock::now();
        }
        c.received.append(buffer, r.bytes);
        // A short read took all there was: asking again would only be told to wait.
        if (r.bytes < sizeof buffer && !c.channel->Holds_Read_Bytes()) break;
    }
    return true;
}

// How long a worker waits for a client's next request before handing its connection back to
// the gate: long enough for a client that sends its queries back to back, too short for an
// idle one to matter. While requests wait for a worker, a shorter wait, asleep, and the request
// that comes then queues behind them, so that clients sending back to back cannot keep the
// workers from the others.
constexpr auto kLinger = std::chrono::milliseconds(2);
constexpr auto kLingerWhileOthersWait = std::chrono::microseconds(500);
// The start of it is spent looking without sleeping: a client near by sends its next query
// within tens of microseconds, and a worker asleep in poll takes about as long again to wake.
// That bounds the CPU a worker spends beyond sleeping after one answer. It is spent only while
// no task waits for a worker and while the client's requests keep coming within it: after
// kSlowInARow later ones, only every kSpinProbe requests, to see whether it is quick again.
constexpr auto kSpinLinger = std::chrono::microseconds(100);
constexpr unsigned kSlowInARow = 4;
constexpr unsigned kSpinProbe = 64;

}  // namespace

ConnectionGate::ConnectionGate(Answerer answer, WorkerPool& workers,
                               std::shared_ptr<TlsContext> tls, GateLimits limits)
    : answer_(std::move(answer)), workers_(workers), tls_(std::move(tls)), limits_(limits) {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
        wake_read_ = ends[0];
        wake_write_ = ends[1];
    }
}

ConnectionGate::~ConnectionGate() {
    held_.clear();
    returned_.clear();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    if (wake_read_ >= 0) ::close(wake_read_);
    if (wake_write_ >= 0) ::close(wake_write_);
}

Expected<int> ConnectionGate::Bind(const QString& host, int port) {
    const Error failed{ErrorCode::ConnectionFailed,
                       QStringLiteral("無法在 %1:%2 接受連線").arg(host).arg(port)};
    if (wake_read_ < 0) return failed;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port_text = std::to_string(port);
    if (::getaddrinfo(host.toStdString().c_str(), port_text.c_str(), &hints, &found) != 0)
        return failed;
    for (addrinfo* a = found; a && listen_fd_ < 0; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, kListenBacklog) == 0)
            listen_fd_ = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(found);
    if (listen_fd_ < 0) return failed;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    std::string ip;
    int taken = -1;
    Address_Of(bound, ip, taken);
    return taken;
}

void ConnectionGate::Stop() {
    stopping_ = true;
    Wake();
}

void ConnectionGate::Wake() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_write_, &byte, 1);  // full pipe: awake anyway
}

void ConnectionGate::Run() {
    std::vector<pollfd> polled;
    while (!stopping_) {
        Take_Returned();
        polled.clear();
        polled.push_back({wake_read_, POLLIN, 0});
        const bool may_accept = open_ < limits_.max_connections || !held_.empty();
        polled.push_back({may_accept ? listen_fd_ : -1, POLLIN, 0});
        auto next_deadline = Clock::time_point::max();
        for (const auto& c : held_) {
            polled.push_back(
                {c->channel->Fd(), static_cast<short>(c->wants_write ? POLLOUT : POLLIN), 0});
            next_deadline = std::min(
                next_deadline,
                c->since + (c->gathering ? limits_.request_timeout : limits_.idle_timeout));
        }
        // A connection ended on a worker frees room without waking the gate: look again soon.
        int wait_ms = may_accept ? -1 : 100;
        if (next_deadline != Clock::time_point::max()) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(next_deadline - Clock::now());
            wait_ms = static_cast<int>(
                std::clamp<long long>(left.count(), 0, wait_ms < 0 ? 60'000 : wait_ms));
        }
        if (::poll(polled.data(), polled.size(), wait_ms) < 0 && errno != EINTR) break;

        if (polled[0].revents) {
            char drain[256];
            while (::read(wake_read_, drain, sizeof drain) > 0) {
            }
        }
        // held_ is unchanged since polled was built: entry i + 2 is held_[i].
        std::vector<std::shared_ptr<Connection>> kept;
        kept.reserve(held_.size());
        for (std::size_t i = 0; i < held_.size(); ++i) {
            auto& c = held_[i];
            if (polled[i + 2].revents == 0) {
                kept.push_back(std::move(c));
                continue;
            }
            Advance(c);
            if (c) kept.push_back(std::move(c));
        }
        held_ = std::move(kept);
        Close_Expired();
        Close_Largest_While_Over();
        if (polled[1].revents) Accept_All();
    }
    held_.clear();
    ::close(listen_fd_);
    listen_fd_ = -1;
}

void ConnectionGate::Accept_All() {
    for (;;) {
        if (open_ >= limits_.max_connections && !Make_Room()) return;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if ((errno == EMFILE || errno == ENFILE) && Make_Room()) continue;
            return;  // EAGAIN: none waiting
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // answers go out at once
        SSL* session = nullptr;
        if (tls_ && !(session = tls_->New_Session(fd))) {
            ::close(fd);
            continue;
        }
        ++open_;
        auto c = std::make_shared<Connection>(std::make_unique<SocketChannel>(fd, session), open_);
        Address_Of(peer, c->remote_ip, c->remote_port);
        c->since = Clock::now();
        c->gathering = tls_ != nullptr;  // the handshake is bounded like a request
        held_.push_back(std::move(c));
    }
}

bool ConnectionGate::Make_Room() {
    if (held_.empty()) return false;
    const auto oldest =
        std::min_element(held_.begin(), held_.end(),
                         [](const auto& a, const auto& b) { return a->since < b->since; });
    held_.erase(oldest);
    return true;
}

void ConnectionGate::Close_Expired() {
    const auto now = Clock::now();
    std::erase_if(held_, [&](const std::shared_ptr<Connection>& c) {
        return now >= c->since + (c->gathering ? limits_.request_timeout : limits_.idle_timeout);
    });
}

void ConnectionGate::Close_Largest_While_Over() {
    // What the buffers hold in memory, not only what they are filled with.
    std::size_t gathered = 0;
    for (const auto& c : held_) gathered += c->received.capacity();
    while (gathered > limits_.max_gathering) {
        const auto largest =
            std::max_element(held_.begin(), held_.end(), [](const auto& a, const auto& b) {
                return a->received.capacity() < b->received.capacity();
            });
        gathered -= (*largest)->received.capacity();
        held_.erase(largest);
    }
}

void ConnectionGate::Advance(std::shared_ptr<Connection>& c) {
    if (!c->handshaken) {
        const auto r = c->channel->Handshake();
        if (r.io == SocketChannel::Io::Closed) {
            c.reset();
            return;
        }
        c->wants_write = r.io == SocketChannel::Io::Wait_Write;
        if (r.io != SocketChannel::Io::Done) return;
        c->handshaken = true;
        c->gathering = false;
        c->since = Clock::now();
    }
    if (!Read_Available(*c, kMaxHeaderBytes + limits_.max_body)) {
        c.reset();
        return;
    }
    Frame(c);
}

void ConnectionGate::Frame(std::shared_ptr<Connection>& c) {
    if (c->received.empty()) return;
    const Framing f = Frame_Request(c->received, limits_.max_body);
    switch (f.kind) {
        case Framing::Kind::Incomplete:
            if (f.expects_continue && !c->continue_sent) {
                static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                c->channel->Write(kContinue, sizeof kContinue - 1);
                c->continue_sent = true;
            }
            return;
        case Framing::Kind::Refused:
            Refuse(*c, f.refusal);
            c.reset();
            return;
        case Framing::Kind::Complete: {
            std::string request = c->received.substr(0, f.length);
            c->received.erase(0, f.length);
            if (c->received.empty()) std::string().swap(c->received);  // a large buffer goes
            c->continue_sent = false;
            auto taken = std::move(c);
            workers_.Enqueue([this, taken, request = std::move(request)]() mutable {
                Answer_In_Worker(taken, std::move(request));
            });
            return;
        }
    }
}

void ConnectionGate::Refuse(Connection& c, const platform::Refusal& refusal) {
    const int status = platform::Http_Status(refusal.code);
    const QByteArray body = platform::Encode_Error(refusal.code, refusal.message);
    const std::string answer =
        Http_Answer_Head(status, std::size_t(body.size()), KeepAlive{false}) + body.toStdString();
    c.channel->Write(answer.data(), answer.size());  // small: fits the socket's buffer
    Write_Log_Line(Access_Log_Line(std::chrono::system_clock::now(), c.remote_ip, c.remote_port,
                                   platform::Error_Code(refusal.code).toStdString(), 0, 0));
}

bool ConnectionGate::Answer_One(Connection& c, std::string_view framed) {
    ++c.answered;
    const auto started = Clock::now();
    const auto request = Read_Http_Request(framed);
    const Answer answer =
        request ? answer_(*request)
                : Answer{400,
                         platform::Encode_Error(platform::WireError::Malformed,
                                                QStringLiteral("要求的第一行不是 HTTP/1.1 的要求")),
                         platform::Error_Code(platform::WireError::Malformed), 0};
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();

    const KeepAlive connection{
        !stopping_ && c.answered < limits_.keep_alive_requests && (!request || request->keep_alive),
        limits_.idle_timeout, limits_.keep_alive_requests};
    const std::string head =
        Http_Answer_Head(answer.status, std::size_t(answer.body.size()), connection);
    // The answer to HEAD is its head alone.
    const std::string_view body =
        request && request->method == "HEAD"
            ? std::string_view()
            : std::string_view(answer.body.constData(), std::size_t(answer.body.size()));
    const bool sent = Send_All(c, head, body, started + limits_.request_timeout);
    Write_Log_Line(Access_Log_Line(std::chrono::system_clock::now(), c.remote_ip, c.remote_port,
                                   answer.outcome.toStdString(), answer.rows, milliseconds));
    return sent && connection.keep;
}

void ConnectionGate::Answer_In_Worker(const std::shared_ptr<Connection>& c, std::string request) {
    for (;;) {
        if (!Answer_One(*c, request)) return;

        // The next request of a client that sends back to back is taken here, without a trip
        // through the gate; anything slower goes back to the gate, which gathers it.
        c->gathering = !c->received.empty();
        c->since = Clock::now();
        if (!c->gathering && !Next_Request_Comes(*c)) break;
        if (!Read_Available(*c, kMaxHeaderBytes + limits_.max_body)) return;
        const Framing f = Frame_Request(c->received, limits_.max_body);
        if (f.kind != Framing::Kind::Complete) break;
        request = c->received.substr(0, f.length);
        c->received.erase(0, f.length);
        if (workers_.Has_Waiting()) {  // its turn behind the others
            workers_.Enqueue([this, c, request = std::move(request)]() mutable {
                Answer_In_Worker(c, std::move(request));
            });
            return;
        }
    }
    std::lock_guard lock(returned_mutex_);
    if (stopping_) return;
    returned_.push_back(c);
    Wake();
}

bool ConnectionGate::Next_Request_Comes(Connection& c) const {
    const int fd = c.channel->Fd();
    if (workers_.Has_Waiting())
        return Wait_Until(fd, SocketChannel::Io::Wait_Read, c.since + kLingerWhileOthersWait);
    const bool spin = c.slow < kSlowInARow || c.slow % kSpinProbe == 0;
    for (const auto spin_until = c.since + kSpinLinger; spin && Clock::now() < spin_until;) {
        if (stopping_) return false;
        if (workers_.Has_Waiting()) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) != 0) {  // bytes, or an end the read will see
            c.slow = 0;
            return true;
        }
    }
    ++c.slow;
    return Wait_Until(fd, SocketChannel::Io::Wait_Read, c.since + kLinger);
}

void ConnectionGate::Take_Returned() {
    std::vector<std::shared_ptr<Connection>> back;
    {
        std::lock_guard lock(returned_mutex_);
        back.swap(returned_);
    }
    for (auto& c : back) {
        Frame(c);  // a request begun while its worker still held it
        if (c) held_.push_back(std::move(c));
    }
}

}  // namespace kp::service

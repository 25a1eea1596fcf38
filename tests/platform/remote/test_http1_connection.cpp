// The client's own exchange on a direct connection, against a small HTTP peer on loopback that
// answers each request as the test's script says: the request as written, connections kept,
// closed and opened anew, a request sent once more (and never twice more) when a kept
// connection was closed, silent peers, and answers read whole.

#include "platform/remote/http_client.h"
#include "tests/support/loopback_listener.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace kp::platform;
using namespace std::chrono_literals;

namespace {

// What the peer does with one request.
struct Reply {
    std::string bytes;   // sent as they are
    bool close = false;  // then the connection is closed
    bool hold = false;   // nothing is sent; the connection stays open, unread, until closed
};

// The n-th connection (from 0) and the n-th request on it.
using Script = std::function<Reply(int connection, int request)>;

std::string Answer(const std::string& body, const std::string& headers = {}) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers +
           "\r\n" + body;
}

// Takes one connection at a time on 127.0.0.1 and reads each request whole (its head and as
// many bytes as its Content-Length says) before it asks the script for the reply.
class LoopbackPeer {
public:
    explicit LoopbackPeer(Script script) : script_(std::move(script)) {
        if (listener_.Listening()) thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackPeer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    QString Address(const QString& path = QStringLiteral("/")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(listener_.Port()).arg(path);
    }
    quint16 Port() const { return listener_.Port(); }
    int Connections() const { return connections_; }
    std::vector<std::string> Requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Whether fd has bytes (or its end) within a moment; false also once the peer stops.
    bool Readable(int fd) const {
        while (!stop_) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) > 0) return true;
        }
        return false;
    }

    void Serve() {
        while (!stop_) {
            if (!Readable(listener_.Fd())) return;
            const int fd = ::accept4(listener_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            const int connection = connections_++;
            Converse(fd, connection);
            ::close(fd);
        }
    }

    void Converse(int fd, int connection) {
        std::string received;
        for (int request = 0;; ++request) {
            std::size_t whole = std::string::npos;
            while (whole == std::string::npos || received.size() < whole) {
                const std::size_t head_end = received.find("\r\n\r\n");
                if (head_end != std::string::npos && whole == std::string::npos) {
                    const std::size_t at = received.find("Content-Length: ");
                    const std::size_t length =
                        at < head_end ? std::stoul(received.substr(at + 16)) : 0;
                    whole = head_end + 4 + length;
                    continue;
                }
                char buffer[4096];
                if (!Readable(fd)) return;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                received.append(buffer, static_cast<std::size_t>(n));
            }
            {
                const std::lock_guard lock(mutex_);
                requests_.push_back(received.substr(0, whole));
            }
            received.erase(0, whole);
            const Reply reply = script_(connection, request);
            if (reply.hold) {
                Readable(fd);
                return;
            }
            if (::send(fd, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL) < 0) return;
            if (reply.close) return;
        }
    }

    Script script_;
    kp::test::LoopbackListener listener_{8};
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

HttpClient Client(std::chrono::milliseconds timeout = 5s) {
    return HttpClient(HttpOptions{timeout, QString()});
}

}  // namespace

TEST(Http1Connection, TheRequestCarriesTheBodyAndItsLengthAndType) {
    LoopbackPeer peer([](int, int) { return Reply{Answer("{}")}; });
    HttpClient client(HttpOptions{5s, QString()});
    const auto answer = client.Post(
        QStringLiteral("http://clerk:p%40ss@127.0.0.1:%1/fee/q?site=1#top").arg(peer.Port()),
        "{\"sql\":\"x\"}");
    ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
    const std::vector<std::string> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0],
              "POST /fee/q?site=1 HTTP/1.1\r\n"
              "Host: 127.0.0.1:" +
                  std::to_string(peer.Port()) +
                  "\r\n"
                  "Authorization: Basic " +
                  QByteArray("clerk:p@ss").toBase64().toStdString() +
                  "\r\n"
                  "Content-Type: application/json; charset=utf-8\r\n"
                  "Content-Length: 11\r\n\r\n{\"sql\":\"x\"}");
}

TEST(Http1Connection, TheAnswerIsReturnedWhateverItsStatusAndARedirectIsNotFollowed) {
    LoopbackPeer peer([](int, int) {
        return Reply{
            "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\n"
            "Content-Length: 3\r\n\r\nfar"};
    });
    HttpClient client = Client();
    const auto answer = client.Post(peer.Address(), "{}");
    ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
    EXPECT_EQ(answer->status, 302);
    EXPECT_EQ(answer->body, "far");
    EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST(Http1Connection, ALargeChunkedAnswerIsReadWhole) {
    std::string body, chunked;
    for (int i = 0; i < 3000; ++i) {
        const std::string piece(1 + i % 700, static_cast<char>('a' + i % 26));
        body += piece;
        char size[16];
        std::snprintf(size, sizeof size, "%zx", piece.size());
        chunked += std::string(size) + "\r\n" + piece + "\r\n";
    }
    chunked += "0\r\n\r\n";
    LoopbackPeer peer([&](int, int) {
        return Reply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked};
    });
    HttpClient client = Client();
    for (int round = 0; round < 2; ++round) {
        const auto answer = client.Post(peer.Address(), "{}");
        ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
        EXPECT_EQ(answer->body.toStdString(), body);
    }
    EXPECT_EQ(peer.Connections(), 1);
}

TEST(Http1Connection, AKeptConnectionCarriesTheNextRequests) {
    LoopbackPeer peer([](int, int request) { return Reply{Answer(std::to_string(request))}; });
    HttpClient client = Client();
    for (int i = 0; i < 3; ++i) {
        const auto answer = client.Post(peer.Address(), "{}");
        ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
        EXPECT_EQ(answer->body, QByteArray::number(i));
    }
    EXPECT_EQ(peer.Connections(), 1);
}

// The peer says it closes but keeps the connection open, unread: a client that sent on it
// would wait for ever.
TEST(Http1Connection, ConnectionCloseIsHonoured) {
    LoopbackPeer peer([](int connection, int request) {
        if (connection > 0) return Reply{Answer("second")};
        return request == 0 ? Reply{Answer("first", "Connection: close\r\n")}
                            : Reply{"", false, true};
    });
    HttpClient client = Client(2s);
    ASSERT_TRUE(client.Post(peer.Address(), "{}").ok());
    const auto second = client.Post(peer.Address(), "{}");
    ASSERT_TRUE(second.ok()) << second.error().message.toStdString();
    EXPECT_EQ(second->body, "second");
    EXPECT_EQ(peer.Connections(), 2);
}

TEST(Http1Connection, AnAnswerWithoutLengthIsReadToTheCloseAndTheNextOpensAnew) {
    LoopbackPeer peer([](int connection, int) {
        return Reply{"HTTP/1.1 200 OK\r\n\r\nanswer " + std::to_string(connection), true};
    });
    HttpClient client = Client();
    for (const char* expected : {"answer 0", "answer 1"}) {
        const auto answer = client.Post(peer.Address(), "{}");
        ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
        EXPECT_EQ(answer->body, expected);
    }
    EXPECT_EQ(peer.Connections(), 2);
}

namespace {

// How the peer treats the second request of the client, the first having been answered on a
// kept connection.
struct KeptCase {
    const char* name;
    Script script;
    bool answered;           // the second post gets its answer
    std::size_t requests;    // the peer has read this many in all
    const char* words = "";  // in the error, when not answered
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

class KeptConnection : public testing::TestWithParam<KeptCase> {};

}  // namespace

TEST_P(KeptConnection, IsOpenedAgainOnceWhenThePeerClosedIt) {
    const KeptCase& c = GetParam();
    LoopbackPeer peer(c.script);
    HttpClient client = Client(1500ms);
    ASSERT_TRUE(client.Post(peer.Address(), "{}").ok());
    const auto started = std::chrono::steady_clock::now();
    const auto second = client.Post(peer.Address(), "{}");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(second.ok(), c.answered)
        << (second.ok() ? second->body.toStdString() : second.error().message.toStdString());
    if (second.ok()) {
        EXPECT_EQ(second->body, "again");
    } else {
        EXPECT_TRUE(second.error().message.contains(QString::fromUtf8(c.words)))
            << second.error().message.toStdString();
        EXPECT_TRUE(second.error().message.contains(peer.Address()))
            << second.error().message.toStdString();
    }
    EXPECT_EQ(peer.Requests().size(), c.requests);
}

INSTANTIATE_TEST_SUITE_P(
    Http1Connection, KeptConnection,
    testing::Values(
        // The second request goes into a socket the peer has closed; the peer never reads it.
        KeptCase{"ClosedAfterTheFirstAnswer",
                 [](int connection, int) {
                     return connection == 0 ? Reply{Answer("first"), true} : Reply{Answer("again")};
                 },
                 true, 2},
        KeptCase{"ClosedOnReadingTheSecondRequest",
                 [](int connection, int request) {
                     if (connection == 0 && request == 1) return Reply{"", true};
                     return Reply{Answer(connection == 0 ? "first" : "again")};
                 },
                 true, 3},
        KeptCase{"ClosedOnEveryLaterRequestIsSentTwiceOnly",
                 [](int connection, int request) {
                     if (connection == 0 && request == 0) return Reply{Answer("first")};
                     return Reply{"", true};
                 },
                 false, 3, "無法連線到遠端資料服務"},
        KeptCase{"ClosedInTheMiddleOfTheAnswerIsNotSentAgain",
                 [](int, int request) {
                     if (request == 0) return Reply{Answer("first")};
                     return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nagain", true};
                 },
                 false, 2, "不完整"},
        KeptCase{"SilentIsAnErrorInTime",
                 [](int, int request) {
                     return request == 0 ? Reply{Answer("first")} : Reply{"", false, true};
                 },
                 false, 2, "沒有回應"}),
    [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

TEST(Http1Connection, AFreshConnectionClosedBeforeTheAnswerIsNotSentAgain) {
    LoopbackPeer peer([](int, int) { return Reply{"", true}; });
    HttpClient client = Client();
    const auto answer = client.Post(peer.Address(), "{}");
    ASSERT_FALSE(answer.ok());
    EXPECT_TRUE(answer.error().message.contains(QStringLiteral("無法連線到遠端資料服務")))
        << answer.error().message.toStdString();
    EXPECT_EQ(peer.Requests().size(), 1u);
}

// After a peer fell silent the client opens a new connection for the next request.
TEST(Http1Connection, AfterATimeOutTheNextRequestIsAnswered) {
    LoopbackPeer peer([](int connection, int) {
        return connection == 0 ? Reply{"", false, true} : Reply{Answer("later")};
    });
    HttpClient client = Client(500ms);
    ASSERT_FALSE(client.Post(peer.Address(), "{}").ok());
    const auto later = client.Post(peer.Address(), "{}");
    ASSERT_TRUE(later.ok()) << later.error().message.toStdString();
    EXPECT_EQ(later->body, "later");
}

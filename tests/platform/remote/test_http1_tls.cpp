// The client's own exchange over TLS, against a loopback peer on OpenSSL that, like a reverse
// proxy, picks HTTP/2 whenever the client offers it: the client must offer HTTP/1.1 alone, and
// keep its TLS connection for the next request.

#include "platform/remote/http_client.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace kp::platform;
using namespace std::chrono_literals;

namespace {

// The protocols the last client offered, in the wire form of ALPN (length-prefixed).
struct Offers {
    std::mutex mutex;
    std::string last;
};

// Chooses h2 when the client offers it, else http/1.1; notes what was offered.
int Prefer_Http2(SSL*, const unsigned char** out, unsigned char* out_length,
                 const unsigned char* offered, unsigned offered_length, void* note) {
    auto* offers = static_cast<Offers*>(note);
    {
        const std::lock_guard lock(offers->mutex);
        offers->last.assign(reinterpret_cast<const char*>(offered), offered_length);
    }
    for (const char* wanted : {"h2", "http/1.1"}) {
        for (unsigned at = 0; at < offered_length; at += 1u + offered[at]) {
            const std::string_view name(reinterpret_cast<const char*>(offered + at + 1),
                                        offered[at]);
            if (name == wanted) {
                *out = offered + at + 1;
                *out_length = offered[at];
                return SSL_TLSEXT_ERR_OK;
            }
        }
    }
    return SSL_TLSEXT_ERR_NOACK;
}

// Answers every request on every TLS connection with "{}", unless HTTP/2 was agreed on: then
// it closes, as an HTTP/1.1 request is no HTTP/2.
class TlsPeer {
public:
    TlsPeer(const QString& cert, const QString& key)
        : context_(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free) {
        SSL_CTX_use_certificate_chain_file(context_.get(), cert.toLocal8Bit().constData());
        SSL_CTX_use_PrivateKey_file(context_.get(), key.toLocal8Bit().constData(),
                                    SSL_FILETYPE_PEM);
        SSL_CTX_set_alpn_select_cb(context_.get(), &Prefer_Http2, &offers_);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* any = reinterpret_cast<sockaddr*>(&address);
        if (listener_ < 0 || ::bind(listener_, any, length) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, any, &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TlsPeer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;

    QString Address() const { return QStringLiteral("https://127.0.0.1:%1/").arg(port_); }
    int Handshakes() const { return handshakes_; }
    std::string Last_Offers() {
        const std::lock_guard lock(offers_.mutex);
        return offers_.last;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context_.get()), &SSL_free);
            SSL_set_fd(tls.get(), fd);
            if (SSL_accept(tls.get()) == 1) {
                ++handshakes_;
                const unsigned char* agreed = nullptr;
                unsigned agreed_length = 0;
                SSL_get0_alpn_selected(tls.get(), &agreed, &agreed_length);
                if (std::string_view(reinterpret_cast<const char*>(agreed), agreed_length) != "h2")
                    Converse(tls.get());
            }
            ::close(fd);
        }
    }

    void Converse(SSL* tls) {
        std::string received;
        while (!stop_) {
            char buffer[4096];
            const int n = SSL_read(tls, buffer, sizeof buffer);
            if (n <= 0) return;
            received.append(buffer, static_cast<std::size_t>(n));
            const std::size_t head_end = received.find("\r\n\r\n");
            const std::size_t at = received.find("Content-Length: ");
            if (head_end == std::string::npos || at > head_end) continue;
            const std::size_t whole = head_end + 4 + std::stoul(received.substr(at + 16));
            if (received.size() < whole) continue;
            received.erase(0, whole);
            static constexpr char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
            if (SSL_write(tls, kAnswer, sizeof kAnswer - 1) <= 0) return;
        }
    }

    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context_;
    Offers offers_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> handshakes_{0};
    std::thread thread_;
};

}  // namespace

TEST(Http1Tls, OffersOnlyHttp11AndKeepsTheConnection) {
    QTemporaryDir keys;
    const QString cert = keys.filePath(QStringLiteral("cert.pem"));
    const QString key = keys.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    TlsPeer peer(cert, key);
    HttpClient client(HttpOptions{5s, cert});
    for (int request = 0; request < 2; ++request) {
        const auto answer = client.Post(peer.Address(), "{}");
        ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, "{}");
    }
    EXPECT_EQ(peer.Last_Offers(), std::string("\x08http/1.1"));
    EXPECT_EQ(peer.Handshakes(), 1);
}

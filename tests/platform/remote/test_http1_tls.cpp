// The client's own exchange over TLS, against a loopback peer on OpenSSL that, like a reverse
// proxy, picks HTTP/2 whenever the client offers it: the client must offer HTTP/1.1 alone, and
// keep its TLS connection for the next request.

#include "platform/remote/http_client.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/self_signed_certificate.h"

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
        if (listener_.Listening()) thread_ = std::thread([this] { Serve(); });
    }
    ~TlsPeer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;

    QString Address() const {
        return QStringLiteral("https://127.0.0.1:%1/").arg(listener_.Port());
    }
    int Handshakes() const { return handshakes_; }
    std::string Last_Offers() {
        const std::lock_guard lock(offers_.mutex);
        return offers_.last;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd ready{listener_.Fd(), POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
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
    kp::test::LoopbackListener listener_{4};
    std::atomic<bool> stop_{false};
    std::atomic<int> handshakes_{0};
    std::thread thread_;
};

}  // namespace

TEST(Http1Tls, OffersOnlyHttp11AndKeepsTheConnection) {
    QTemporaryDir keys;
    const auto made = kp::test::Make_Self_Signed_Certificate(keys.path());
    ASSERT_TRUE(made.failure.isEmpty()) << made.failure.toStdString();
    const QString& cert = made.certificate;
    const QString& key = made.key;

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

#pragma once
// One accepted connection as a non-blocking byte channel: the plain socket, or TLS over it.
// The channel owns the socket (and the TLS session) and closes it when it goes. Every call
// returns at once; a caller that is told to wait polls the socket for the direction named.

#include "platform/core/expected.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;

namespace kp::service {

// The certificate and key of an https service, loaded once.
class TlsContext {
public:
    // Fails with a message when either file cannot be loaded or they do not match.
    static Expected<std::shared_ptr<TlsContext>> Load(const QString& cert_file,
                                                      const QString& key_file);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    SSL* New_Session(int fd) const;  // nullptr when out of memory

private:
    explicit TlsContext(SSL_CTX* context) : context_(context) {}
    SSL_CTX* context_;
};

class SocketChannel {
public:
    enum class Io { Done, Wait_Read, Wait_Write, Closed };
    struct Result {
        Io io = Io::Done;
        std::size_t bytes = 0;
    };

    SocketChannel(int fd, SSL* session);  // session may be nullptr: plain
    ~SocketChannel();
    SocketChannel(const SocketChannel&) = delete;
    SocketChannel& operator=(const SocketChannel&) = delete;

    int Fd() const { return fd_; }

    // The TLS handshake's next step; plain channels are done at once.
    Result Handshake();
    // Done with bytes > 0, or what to wait for; Closed at the end or on any error.
    Result Read(char* data, std::size_t size);
    // Whether bytes already read from the socket wait inside the channel (TLS), where polling
    // the socket would not see them.
    bool Holds_Read_Bytes() const;
    Result Write(const char* data, std::size_t size);
    // Writes first and then second as one piece, so that a small answer leaves in one segment;
    // Done counts the bytes of both. After a wait, call again with the same two.
    Result Write(std::string_view first, std::string_view second);

private:
    Result Tls_Outcome(int returned);

    int fd_;
    SSL* session_;
    bool handshaken_ = false;
};

}  // namespace kp::service

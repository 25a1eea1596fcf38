/*
 * Turns non-blocking socket and OpenSSL calls into one small set of outcomes: done, wait to read,
 * wait to write, or closed. Load builds a server context, New_Session lays a session from it over
 * an accepted socket, and the channel then frees that session and closes the socket. With TLS, a
 * caller repeats Handshake until it is done before passing data. The descriptor must already be
 * non-blocking, since nothing here sets it so.
 */
#include "socket_channel.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kp::service {

Expected<std::shared_ptr<TlsContext>> TlsContext::Load(const QString& cert_file,
                                                       const QString& key_file) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) return Error{ErrorCode::BadInput, QStringLiteral("無法建立 TLS")};
    // Owns the context from here on, so the error return below frees it too.
    std::shared_ptr<TlsContext> owner(new TlsContext(context));
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // Partial writes let a large answer report progress record by record. The moving buffer is
    // needed because the two-part Write joins its pieces in a new string on each call, so a retry
    // comes from another address.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    const QByteArray cert = cert_file.toLocal8Bit();
    const QByteArray key = key_file.toLocal8Bit();
    if (SSL_CTX_use_certificate_chain_file(context, cert.constData()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key.constData(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        ERR_clear_error();
        return Error{ErrorCode::BadInput,
                     QStringLiteral("無法載入 TLS 憑證或私鑰（tls_cert、tls_key）")};
    }
    return owner;
}

TlsContext::~TlsContext() { SSL_CTX_free(context_); }

SSL* TlsContext::New_Session(int fd) const {
    SSL* session = SSL_new(context_);
    if (session && SSL_set_fd(session, fd) != 1) {
        SSL_free(session);
        return nullptr;
    }
    // Sets the server role, without which SSL_do_handshake would not know which side to play.
    if (session) SSL_set_accept_state(session);
    return session;
}

SocketChannel::SocketChannel(int fd, SSL* session) : fd_(fd), session_(session) {}

SocketChannel::~SocketChannel() {
    if (session_) {
        if (handshaken_) SSL_shutdown(session_);  // one close_notify, not waiting for the peer's
        SSL_free(session_);
    }
    ::close(fd_);
}

// Must directly follow the failed call on the same thread, since SSL_get_error also looks at the
// thread's error queue. Clearing that queue keeps one connection's failure from being read as
// another's. Either direction can come back from a read or a write.
SocketChannel::Result SocketChannel::Tls_Outcome(int returned) {
    switch (SSL_get_error(session_, returned)) {
        case SSL_ERROR_WANT_READ:
            return {Io::Wait_Read};
        case SSL_ERROR_WANT_WRITE:
            return {Io::Wait_Write};
        default:
            ERR_clear_error();
            return {Io::Closed};
    }
}

SocketChannel::Result SocketChannel::Handshake() {
    if (!session_ || handshaken_) return {Io::Done};
    const int returned = SSL_do_handshake(session_);
    if (returned == 1) {
        handshaken_ = true;
        return {Io::Done};
    }
    return Tls_Outcome(returned);
}

SocketChannel::Result SocketChannel::Read(char* data, std::size_t size) {
    if (session_) {
        std::size_t got = 0;
        const int returned = SSL_read_ex(session_, data, size, &got);
        if (returned == 1) return {Io::Done, got};
        return Tls_Outcome(returned);
    }
    for (;;) {
        const ssize_t got = ::recv(fd_, data, size, 0);
        if (got > 0) return {Io::Done, static_cast<std::size_t>(got)};
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {Io::Wait_Read};
        // Zero bytes, the peer's orderly end, lands here as well as real errors.
        return {Io::Closed};
    }
}

// OpenSSL decrypts a whole record at a time: if 1000 bytes arrive and Read takes 100, the other
// 900 wait here while the socket looks empty.
bool SocketChannel::Holds_Read_Bytes() const { return session_ && SSL_pending(session_) > 0; }

SocketChannel::Result SocketChannel::Write(const char* data, std::size_t size) {
    if (session_) {
        std::size_t put = 0;
        const int returned = SSL_write_ex(session_, data, size, &put);
        if (returned == 1) return {Io::Done, put};
        return Tls_Outcome(returned);
    }
    for (;;) {
        // MSG_NOSIGNAL makes a write to a departed peer return an error, hence Closed, instead of
        // raising SIGPIPE, which by default ends the process.
        const ssize_t put = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (put >= 0) return {Io::Done, static_cast<std::size_t>(put)};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {Io::Wait_Write};
        return {Io::Closed};
    }
}

SocketChannel::Result SocketChannel::Write(std::string_view first, std::string_view second) {
    if (first.empty() || second.empty()) {
        const std::string_view only = first.empty() ? second : first;
        return Write(only.data(), only.size());
    }
    if (session_) {
        // One TLS record for a small answer; a large one goes on in pieces anyway.
        constexpr std::size_t kOneRecord = 16 * 1024;
        // With a 200-byte first and a 16384-byte second the sum passes 16384, so only first is
        // offered and Done reports at most 200; the caller goes on from there.
        if (first.size() + second.size() > kOneRecord) return Write(first.data(), first.size());
        std::string joined;
        joined.reserve(first.size() + second.size());
        joined.append(first).append(second);
        return Write(joined.data(), joined.size());
    }
    iovec pieces[2] = {{const_cast<char*>(first.data()), first.size()},
                       {const_cast<char*>(second.data()), second.size()}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = 2;
    for (;;) {
        // May take only part, even ending inside second: 700 sent of 200 + 1000 means all of first
        // and 500 bytes of second.
        const ssize_t put = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
        if (put >= 0) return {Io::Done, static_cast<std::size_t>(put)};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {Io::Wait_Write};
        return {Io::Closed};
    }
}

}  // namespace kp::service

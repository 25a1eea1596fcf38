#pragma once
// A small HTTP(S) client on libcurl for the remote data service: POSTs a body and returns the
// status and body of the answer. One client keeps its connection open between requests, so
// a run of queries does not pay for a new connection (and TLS handshake) each time. Every
// request is bounded by the timeout, so a dead or silent service gives an error, not a hang.
// Through a proxy each request is a libcurl transfer; on a direct link libcurl opens and keeps
// the connection and the exchange is our own (http1_connection.h), for its lower cost.

#include "platform/core/expected.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

namespace kp::platform {

struct HttpOptions {
    std::chrono::milliseconds timeout{30000};  // connecting and the whole exchange
    QString ca_file;                           // empty: the system's authorities
};

struct HttpResponse {
    long status = 0;
    QByteArray body;
};

class HttpClient {
public:
    explicit HttpClient(HttpOptions options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // POSTs body as JSON to url (http or https; redirects are not followed, the peer of https
    // is verified). Returns the answer whatever its status; fails when no whole answer came in
    // time, naming the address without any user or password in it (on a direct link TooLarge
    // for an answer over kMaxAnswerBodyBytes of http1_answer.h). A proxy the environment
    // names for the address's scheme is used (see proxy_environment.h), as read when the
    // client first posts to that address.
    Expected<HttpResponse> Post(const QString& url, const QByteArray& body);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    HttpOptions options_;
};

// The url fit for a message: without user information, query or fragment.
QString Display_Address(const QString& url);

}  // namespace kp::platform

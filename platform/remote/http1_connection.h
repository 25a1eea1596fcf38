#pragma once
// The client's kept HTTP/1.1 connection to a service it reaches without a proxy. libcurl opens
// it - name resolution, connecting, TLS with the peer's certificate and host name verified -
// and holds it (CURLOPT_CONNECT_ONLY); the request is written and the answer read here, which
// costs a fraction of a libcurl transfer per query. A kept connection that the peer closed
// meanwhile (its idle timeout) is opened anew and the request sent once more: queries only
// read, so a second sending is safe; there is never a third. A redirect is an answer like any
// other, never followed.

#include "platform/core/expected.h"
#include "platform/remote/http_client.h"

#include <QString>

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <vector>

namespace kp::platform {

class Http1AnswerReader;

struct LinkFailure {
    enum class Kind { Failed, TimedOut, TooLarge };
    Kind kind = Kind::Failed;
    QString detail;  // libcurl's words or ours, without the address
};

class Http1Connection {
public:
    explicit Http1Connection(HttpOptions options);
    ~Http1Connection();
    Http1Connection(const Http1Connection&) = delete;
    Http1Connection& operator=(const Http1Connection&) = delete;

    // Aims the requests to come at address (parsed by libcurl; it must outlive the requests)
    // and closes any connection open to another. Fails when the address names no host, or a
    // host or path that cannot be written in a request.
    Expected<void, LinkFailure> Aim(CURLU* address);

    // POSTs body as JSON and reads the whole answer, all by deadline, connecting first when no
    // connection is open. Looks for the answer without sleeping for up to spin; within_spin
    // tells whether it came in that time. Returns the answer whatever its status.
    Expected<HttpResponse, LinkFailure> Post(const QByteArray& body,
                                             std::chrono::steady_clock::time_point deadline,
                                             std::chrono::microseconds spin, bool& within_spin);

private:
    Expected<void, LinkFailure> Open(std::chrono::steady_clock::time_point deadline);
    void Close();
    Expected<void, LinkFailure> Send(std::chrono::steady_clock::time_point deadline);
    // Feeds reader until its answer is whole; returns whether that was within spin.
    Expected<bool, LinkFailure> Receive(Http1AnswerReader& reader,
                                        std::chrono::steady_clock::time_point deadline,
                                        std::chrono::microseconds spin);
    // Waits until the socket is ready for events or the deadline passes; false at the deadline.
    bool Wait(short events, std::chrono::steady_clock::time_point deadline) const;
    LinkFailure Curl_Failure(CURLcode code) const;
    LinkFailure Timed_Out() const;

    HttpOptions options_;
    CURLU* address_ = nullptr;
    CURL* easy_ = nullptr;  // holds the open connection; null: none open
    curl_socket_t socket_ = CURL_SOCKET_BAD;
    std::string head_;     // the request's head up to the value of Content-Length
    std::string request_;  // the bytes of the request being sent
    std::vector<char> buffer_;
    char error_text_[CURL_ERROR_SIZE] = {};
};

}  // namespace kp::platform

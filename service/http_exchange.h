#pragma once
// One HTTP/1.x exchange of the service, on a request already framed whole (request_framing.h):
// what the service reads of it - the method, whether the client keeps the connection, the
// body - and the head of the answer. Nothing else of a request changes an answer: any path is
// answered (a reverse proxy may put the service under a path of its own), and the framing has
// already refused every header that could change what the body is.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kp::service {

struct HttpRequest {
    std::string_view method;  // as sent: "POST", "GET", ...
    std::string_view body;
    bool keep_alive = true;  // HTTP/1.1 unless "Connection: close"; HTTP/1.0 on "keep-alive"
};

// The request of framed (one whole request, as Frame_Request measured it); nullopt when its
// request line is not "METHOD target HTTP/1.1" (or 1.0) with a method of HTTP.
std::optional<HttpRequest> Read_Http_Request(std::string_view framed);

// What an answer's head promises about the connection: closed after it, or kept for at most
// max_requests requests idle for at most idle.
struct KeepAlive {
    bool keep = true;
    std::chrono::seconds idle{15};
    std::size_t max_requests = 100000;
};

// "HTTP/1.1 200 OK" and the head of a JSON answer of body_length bytes.
std::string Http_Answer_Head(int status, std::size_t body_length, const KeepAlive& connection);

}  // namespace kp::service

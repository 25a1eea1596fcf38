/*
 * Takes the method, the body and the connection choice out of one framed request, and builds the
 * head that goes before an answer's body. Reading splits the request line first, then walks the
 * headers for Connection options alone; a malformed request line ends it with nullopt. The
 * request's fields are views into the caller's buffer, which must outlive them, and no state is
 * kept between calls.
 */
#include "http_exchange.h"

#include "service/http_text.h"

#include <array>

namespace kp::service {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Whether a Connection header's comma-separated options name option.
bool Names_Option(std::string_view options, std::string_view option) {
    while (!options.empty()) {
        // In "keep-alive, close" the comma at 10 ends the first option; the rest, " close", is
        // trimmed and compared with no comma left, so the loop stops there. Whole options are
        // compared, so "closed" does not count as "close".
        const std::size_t comma = options.find(',');
        if (Same_Http_Token(Trim_Http_Blanks(options.substr(0, comma)), option)) return true;
        if (comma == std::string_view::npos) break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

// The comparison is exact, so "get" is refused. PRI begins the HTTP/2 preface, yet its "PRI *
// HTTP/2.0" still fails the version test in Read_Http_Request.
bool Is_Method(std::string_view method) {
    static constexpr std::array<std::string_view, 10> kMethods{
        "GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
    for (const std::string_view known : kMethods)
        if (method == known) return true;
    return false;
}

std::string_view Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 413:
            return "Payload Too Large";
        case 422:
            return "Unprocessable Entity";
        case 500:
            return "Internal Server Error";
        default:
            return "Unknown";
    }
}

}  // namespace

std::optional<HttpRequest> Read_Http_Request(std::string_view framed) {
    const std::size_t head_end = framed.find("\r\n\r\n");
    if (head_end == std::string_view::npos) return std::nullopt;
    // Keeps the line end of the last line, so that each header below has one and find cannot miss.
    // For "GET / HTTP/1.1" without headers, head_end is 14 and head is 16 bytes long, so the
    // header loop has nothing to read.
    const std::string_view head = framed.substr(0, head_end + kLineEnd.size());
    const std::size_t line_end = head.find(kLineEnd);
    const std::string_view line = head.substr(0, line_end);

    // METHOD SP target SP version, nothing more.
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // In "GET / HTTP/1.1" the blanks are at 3 and 5. Two in a row mean an empty target and a third
    // means an extra part; both are refused.
    if (second == std::string_view::npos || second == first + 1 ||
        line.find(' ', second + 1) != std::string_view::npos)
        return std::nullopt;
    HttpRequest request;
    request.method = line.substr(0, first);
    const std::string_view version = line.substr(second + 1);
    if (!Is_Method(request.method) || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return std::nullopt;

    bool close = false;
    bool keep = false;
    for (std::size_t at = line_end + kLineEnd.size(); at < head.size();) {
        const std::size_t end = head.find(kLineEnd, at);
        const std::string_view header = head.substr(at, end - at);
        at = end + kLineEnd.size();
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos ||
            !Same_Http_Token(header.substr(0, colon), "connection"))
            continue;
        const std::string_view options = header.substr(colon + 1);
        close = close || Names_Option(options, "close");
        keep = keep || Names_Option(options, "keep-alive");
    }
    // close wins over keep-alive, whichever came first and even from separate Connection headers.
    request.keep_alive = !close && (version == "HTTP/1.1" || keep);
    // Takes everything after the blank line without looking at Content-Length, so framed must end
    // exactly where the request does.
    request.body = framed.substr(head_end + 4);
    return request;
}

std::string Http_Answer_Head(int status, std::size_t body_length, const KeepAlive& connection) {
    std::string head;
    head.reserve(160);
    head += "HTTP/1.1 ";
    head += std::to_string(status);
    head += ' ';
    head += Reason(status);
    head += "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: ";
    // Counts encoded bytes, not characters; a wrong number would put the client out of step with
    // the next answer on a kept connection.
    head += std::to_string(body_length);
    if (connection.keep) {
        head += "\r\nKeep-Alive: timeout=";
        head += std::to_string(connection.idle.count());
        head += ", max=";
        head += std::to_string(connection.max_requests);
    } else {
        head += "\r\nConnection: close";
    }
    head += "\r\n\r\n";
    return head;
}

}  // namespace kp::service

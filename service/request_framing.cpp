/*
 * Finds the end of one HTTP request by scanning the header block and adding the stated body
 * length. It keeps nothing between calls: while the result is Incomplete, the caller passes the
 * same bytes again with more added.
 */
#include "request_framing.h"

#include "service/http_text.h"

#include <optional>

namespace kp::service {
namespace {

using platform::WireError;

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// Digits only, and no more of them than a size can hold.
std::optional<std::size_t> Parse_Length(std::string_view text) {
    // Eighteen digits stay below 10^18, so the sum can't overflow a 64-bit size.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

Framing Refuse(WireError error, const QString& message) {
    Framing f;
    f.kind = Framing::Kind::Refused;
    f.refusal = {error, message};
    return f;
}

}  // namespace

Framing Frame_Request(std::string_view received, std::size_t max_body) {
    // The blank line must lie wholly within the first kMaxHeaderBytes, so the search stays bounded
    // however much has arrived.
    const std::size_t header_end = received.substr(0, kMaxHeaderBytes).find(kHeaderEnd);
    if (header_end == std::string_view::npos) {
        if (received.size() >= kMaxHeaderBytes)
            return Refuse(WireError::Malformed, QStringLiteral("要求的標頭太長"));
        return {};
    }
    const std::string_view head = received.substr(0, header_end);
    const std::size_t body_start = header_end + kHeaderEnd.size();

    std::optional<std::size_t> content_length;
    bool expects_continue = false;
    // Starts at the first line break, which skips the request line; it has no colon rule to meet.
    std::size_t line_start = head.find("\r\n");
    while (line_start != std::string_view::npos) {
        line_start += 2;
        const std::size_t line_end = head.find("\r\n", line_start);
        const std::string_view line =
            head.substr(line_start, line_end == std::string_view::npos ? std::string_view::npos
                                                                       : line_end - line_start);
        // For the last header line this is npos, since head stops before the final blank line, and
        // the loop ends.
        line_start = line_end;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return Refuse(WireError::Malformed, QStringLiteral("要求的標頭格式不對"));
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim_Http_Blanks(line.substr(colon + 1));
        if (Same_Http_Token(name, "content-length")) {
            const auto length = Parse_Length(value);
            // A second Content-Length is refused even when it repeats the same value.
            if (!length || content_length)
                return Refuse(WireError::Malformed, QStringLiteral("要求的 Content-Length 不對"));
            content_length = length;
        } else if (Same_Http_Token(name, "transfer-encoding")) {
            return Refuse(WireError::Malformed,
                          QStringLiteral("只接受標明長度的要求（不接受 Transfer-Encoding）"));
        } else if (Same_Http_Token(name, "content-encoding")) {
            if (!Same_Http_Token(value, "identity"))
                return Refuse(WireError::Malformed, QStringLiteral("不接受壓縮過的要求"));
        } else if (Same_Http_Token(name, "expect")) {
            expects_continue = Same_Http_Token(value, "100-continue");
        }
    }

    // Without a Content-Length the request ends with its headers.
    const std::size_t body = content_length.value_or(0);
    if (body > max_body)
        return Refuse(WireError::TooLarge,
                      QStringLiteral("要求超過 %1 位元組的上限").arg(max_body));
    Framing f;
    f.expects_continue = expects_continue;
    // The subtraction can't go below zero, as the whole header block has been found. With
    // body_start 100 and a body of 20, 110 bytes are Incomplete, while 130 are Complete with
    // length 120 and the last ten are not part of this request.
    if (received.size() - body_start < body) return f;
    f.kind = Framing::Kind::Complete;
    f.length = body_start + body;
    return f;
}

}  // namespace kp::service

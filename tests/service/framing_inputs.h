#pragma once
// Frames one input as a request, whole and as a prefix, and checks what must hold for any
// bytes a peer sends. Shared by the seeded random test and the libFuzzer entry point; a broken
// property is reported through the callback, so each runner reports it its way.

#include "service/http_text.h"
#include "service/request_framing.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kp::fuzz {

using Failure = std::function<void(const char* property)>;

// The body length the head states, read apart from the framing: the value of its one
// Content-Length line (nullopt when that is not plain digits), zero without one.
inline std::optional<std::size_t> Stated_Length(std::string_view head) {
    std::optional<std::size_t> stated = 0;
    std::size_t lines = 0;
    std::size_t at = head.find("\r\n");
    while (at != std::string_view::npos) {
        at += 2;
        const std::size_t end = head.find("\r\n", at);
        const std::string_view line = head.substr(at, end == head.npos ? head.npos : end - at);
        at = end;
        const std::size_t colon = line.find(':');
        if (!service::Same_Http_Token(line.substr(0, colon), "content-length")) continue;
        ++lines;
        const std::string_view value = service::Trim_Http_Blanks(line.substr(colon + 1));
        const bool digits =
            !value.empty() && value.size() <= 18 &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        stated = std::nullopt;
        if (digits) stated = std::stoull(std::string(value));
    }
    return lines > 1 ? std::nullopt : stated;
}

inline service::Framing Frame_Alone(std::string_view bytes, std::size_t max_body) {
    // A copy of exactly these bytes, so that a sanitizer sees any read past them.
    const std::vector<char> alone(bytes.begin(), bytes.end());
    return service::Frame_Request(std::string_view(alone.data(), alone.size()), max_body);
}

inline void Check_Whole(std::string_view received, std::size_t max_body, const service::Framing& f,
                        const Failure& fail) {
    using Kind = service::Framing::Kind;
    if (f.kind == Kind::Incomplete) {
        if (received.size() >= service::kMaxHeaderBytes &&
            received.substr(0, service::kMaxHeaderBytes).find("\r\n\r\n") == received.npos)
            fail("a head past its bound is refused");
        return;
    }
    if (f.kind == Kind::Refused) {
        if (f.refusal.code != platform::WireError::Malformed &&
            f.refusal.code != platform::WireError::TooLarge)
            fail("framing refuses as malformed or too large only");
        return;
    }
    if (f.length > received.size()) fail("a request is never longer than what came");
    const std::string_view request = received.substr(0, std::min(f.length, received.size()));
    const std::size_t head_end = request.find("\r\n\r\n");
    if (head_end == request.npos) {
        fail("a request holds its whole head");
        return;
    }
    const std::size_t body = request.size() - head_end - 4;
    if (head_end + 4 > service::kMaxHeaderBytes) fail("the head is within its bound");
    if (body > max_body) fail("the body is within its bound");
    if (Stated_Length(request.substr(0, head_end)) != body)
        fail("the body is exactly Content-Length bytes");
}

// Frames received whole and its first cut bytes alone: a prefix needs more, or is the same
// refusal, or (once it holds the request) the same request.
inline void Exercise_Framing(std::string_view received, std::size_t max_body, std::size_t cut,
                             const Failure& fail) {
    using Kind = service::Framing::Kind;
    const service::Framing whole = Frame_Alone(received, max_body);
    Check_Whole(received, max_body, whole, fail);
    const std::size_t at = std::min(cut, received.size());
    const service::Framing part = Frame_Alone(received.substr(0, at), max_body);
    Check_Whole(received.substr(0, at), max_body, part, fail);
    if (part.kind == Kind::Incomplete) {
        if (whole.kind == Kind::Complete && at >= whole.length)
            fail("a prefix holding the whole request is that request");
        return;
    }
    if (part.kind != whole.kind) {
        fail("a prefix is framed as the whole is, once it can be");
        return;
    }
    if (part.kind == Kind::Refused &&
        (part.refusal.code != whole.refusal.code || part.refusal.message != whole.refusal.message))
        fail("a prefix is the same refusal as the whole");
    if (part.kind == Kind::Complete &&
        (part.length != whole.length || part.expects_continue != whole.expects_continue))
        fail("a prefix is the same request as the whole");
}

}  // namespace kp::fuzz

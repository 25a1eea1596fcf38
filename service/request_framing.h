#pragma once
// Where one HTTP request ends in the bytes received so far, decided before any worker or
// parser sees them: the header block, then exactly Content-Length bytes of body. Only what the
// clients send is framed: a body of a stated length, neither compressed nor chunked, so that
// the bytes counted here are the bytes the handler gets and a request can never grow after
// this check (a small gzip body would otherwise inflate far past the limit).

#include "platform/remote/wire_protocol.h"

#include <cstddef>
#include <string_view>

namespace kp::service {

inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

struct Framing {
    enum class Kind { Incomplete, Complete, Refused };
    Kind kind = Kind::Incomplete;
    std::size_t length = 0;         // Complete: bytes of the whole request
    bool expects_continue = false;  // the client waits for "100 Continue" before its body
    platform::Refusal refusal{platform::WireError::Malformed, {}};  // Refused
};

// How the request at the start of received is framed. Refuses a header block over
// kMaxHeaderBytes, a body over max_body (as soon as its length is known, before it is read),
// a missing, repeated or malformed Content-Length on a request with a body, any
// Transfer-Encoding, and any Content-Encoding but identity.
Framing Frame_Request(std::string_view received, std::size_t max_body);

}  // namespace kp::service

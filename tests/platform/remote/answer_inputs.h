#pragma once
// Reads one answer's bytes whole, a byte at a time and cut in two, and checks what must hold
// for any bytes a peer sends: every way reads the same, and the body keeps within its bound.
// Shared by the seeded random test and the libFuzzer entry point; a broken property is
// reported through the callback.

#include "platform/remote/http1_answer.h"

#include <QByteArray>

#include <algorithm>
#include <functional>
#include <string_view>

namespace kp::fuzz {

using Failure = std::function<void(const char* property)>;

struct AnswerRead {
    platform::Http1AnswerReader::State state;
    long status;
    QByteArray body;
    bool keep_alive;
    bool too_large;
};

// Feeds bytes in pieces of at most piece bytes (all at once when piece is 0), or cut in two at
// cut when it is not npos, then the close when closed.
inline AnswerRead Read_Answer(std::string_view bytes, qsizetype max_body, bool closed,
                              std::size_t piece, std::size_t cut, const Failure& fail) {
    platform::Http1AnswerReader reader(max_body);
    const auto feed = [&](std::string_view part) {
        reader.Feed(part);
        if (reader.Body().size() > max_body) fail("the body keeps within its bound");
    };
    if (cut != std::string_view::npos) {
        feed(bytes.substr(0, cut));
        feed(bytes.substr(cut));
    } else if (piece == 0) {
        feed(bytes);
    } else {
        for (std::size_t at = 0; at < bytes.size(); at += piece) feed(bytes.substr(at, piece));
    }
    if (closed) reader.Close();
    const auto state = reader.state();
    if (state == platform::Http1AnswerReader::State::Failed && reader.Keep_Alive())
        fail("a failed answer does not keep the connection");
    if (state == platform::Http1AnswerReader::State::Done && reader.Status() >= 100 &&
        reader.Status() < 200)
        fail("a read answer is not an informational one");
    if (reader.Too_Large() && state != platform::Http1AnswerReader::State::Failed)
        fail("an answer too large has failed");
    return {state, reader.Status(), reader.Body(), reader.Keep_Alive(), reader.Too_Large()};
}

inline void Exercise_Answer(std::string_view bytes, qsizetype max_body, bool closed,
                            std::size_t cut, const Failure& fail) {
    constexpr std::size_t kWhole = std::string_view::npos;
    const AnswerRead whole = Read_Answer(bytes, max_body, closed, 0, kWhole, fail);
    const AnswerRead ways[] = {
        Read_Answer(bytes, max_body, closed, 1, kWhole, fail),
        Read_Answer(bytes, max_body, closed, 0, std::min(cut, bytes.size()), fail),
    };
    for (const AnswerRead& read : ways) {
        if (read.state != whole.state || read.too_large != whole.too_large) {
            fail("an answer reads the same in any pieces");
            continue;
        }
        // A failure can come before or after more of the body is taken; nothing else can.
        if (whole.state == platform::Http1AnswerReader::State::Failed) continue;
        if (read.status != whole.status || read.body != whole.body ||
            read.keep_alive != whole.keep_alive)
            fail("an answer reads the same in any pieces");
    }
}

}  // namespace kp::fuzz

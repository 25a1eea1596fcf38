#pragma once
// Reads one HTTP/1.1 answer as its bytes come in, for the client's own exchange on a direct
// connection: the status line and the header section, then the body as the headers frame it
// (Content-Length, chunked transfer coding, or everything until the peer closes). Informational
// answers (1xx) before it are skipped. The header section and the body are bounded, so that a
// peer can never make the client hold more than the largest answer the service can give.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace kp::platform {

// A header section (or a chunk line, or the trailers) longer than this is refused.
inline constexpr std::size_t kMaxAnswerHeadBytes = 64 * 1024;
// The service answers at most max_answer bytes, and max_answer is at most 1 GiB; a body longer
// than that, with room to spare, is refused.
inline constexpr qsizetype kMaxAnswerBodyBytes = (qsizetype{1} << 30) + (qsizetype{1} << 20);

class Http1AnswerReader {
public:
    enum class State { Reading, Done, Failed };

    explicit Http1AnswerReader(qsizetype max_body = kMaxAnswerBodyBytes);

    // Takes the next bytes received and returns the state after them. Bytes after the end of
    // the answer are not read; they only mean that the connection cannot be kept.
    State Feed(std::string_view received);
    // The peer closed its end: ends an answer that is read to the close, fails any other.
    State Close();

    State state() const { return state_; }
    bool Started() const { return started_; }  // a byte of an answer has come
    long Status() const { return status_; }    // of the final answer, once seen
    QByteArray& Body() { return body_; }
    // Whether the connection may carry the next request once the answer is Done.
    bool Keep_Alive() const { return keep_alive_; }
    // Failed: what was wrong, and whether it was the body's bound.
    const QString& Failure() const { return failure_; }
    bool Too_Large() const { return too_large_; }

private:
    enum class Phase { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailers, ToClose };

    State Fail(QString why);
    State Fail_Too_Large();
    // Reads the head in head_ (its blank line included) and sets the phase of what follows.
    void Read_Head();
    // Moves bytes of received into line_ up to its line end; true once line_ holds a whole
    // line (without its CRLF). Fails on a line over kMaxAnswerHeadBytes.
    bool Take_Line(std::string_view& received);
    // Moves up to most bytes of received to the body; returns how many.
    qsizetype Take_Body(std::string_view& received, qsizetype most);

    qsizetype max_body_;
    State state_ = State::Reading;
    Phase phase_ = Phase::Head;
    bool started_ = false;
    bool keep_alive_ = true;
    bool too_large_ = false;
    long status_ = 0;
    qsizetype remaining_ = 0;  // Length, ChunkData: bytes of the body still to come
    std::size_t trailer_bytes_ = 0;
    std::string head_;
    std::string line_;
    QByteArray body_;
    QString failure_;
};

}  // namespace kp::platform

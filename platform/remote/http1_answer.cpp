/*
 * Reads one HTTP/1 answer from pieces of any size, as they come off a connection. Feed runs each
 * piece through the phases, and whatever a piece leaves unfinished waits in members for the next.
 * Once the head is complete, Read_Head picks how the body ends: by length, by chunks or by the
 * connection's close. The state moves from Reading to Done or Failed and stays there. Close must
 * be called when the peer closes, as that alone completes a body without a length.
 */
#include "http1_answer.h"

#include <algorithm>
#include <optional>

namespace kp::platform {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Header names and the tokens of their values are matched without regard to case.
bool Same_Word(std::string_view text, std::string_view lower) {
    // Only text is folded, so the second word must be given in lower case.
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(),
                                                     [](char a, char b) { return Lower(a) == b; });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The comma-separated elements of a field's value, trimmed, each passed to take.
template <class Take>
void For_Each_Element(std::string_view list, Take take) {
    // Empty elements are passed on too: "5,,5" gives three, and an empty value gives one.
    while (true) {
        const std::size_t comma = list.find(',');
        take(Trim(list.substr(0, comma)));
        if (comma == std::string_view::npos) return;
        list.remove_prefix(comma + 1);
    }
}

// A Content-Length: decimal digits, nothing else; nullopt also past any length we could take.
std::optional<qsizetype> Decimal(std::string_view digits) {
    // Fifteen digits stay below 10^15, so the sum cannot overflow 64 bits.
    if (digits.empty() || digits.size() > 15) return std::nullopt;
    qsizetype value = 0;
    for (const char c : digits) {
        if (!Is_Digit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

int Hex_Digit(char c) {
    if (Is_Digit(c)) return c - '0';
    const char l = Lower(c);
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// What the fields of one head say about the body and the connection.
struct Fields {
    std::optional<qsizetype> length;
    bool length_conflicts = false;
    bool coded = false;    // a Transfer-Encoding came
    bool chunked = false;  // and chunked is its last coding
    bool close = false;
    bool keep_alive = false;

    // Called once for each field; a repeated field adds to what earlier ones said, as if they were
    // one list.
    void Read(std::string_view name, std::string_view value) {
        if (Same_Word(name, "content-length")) {
            For_Each_Element(value, [&](std::string_view element) {
                const auto n = Decimal(element);
                // "5, 5" agrees and is taken as 5. "5, 6" conflicts, and so does anything that is
                // not a number. The flag stays set whatever follows.
                if (!n || (length && *length != *n)) length_conflicts = true;
                length = n;
            });
        } else if (Same_Word(name, "transfer-encoding")) {
            coded = true;
            // Each element overwrites the flag, so the last one counts: "gzip, chunked" sets it,
            // "chunked, gzip" does not.
            For_Each_Element(
                value, [&](std::string_view coding) { chunked = Same_Word(coding, "chunked"); });
        } else if (Same_Word(name, "connection")) {
            For_Each_Element(value, [&](std::string_view option) {
                close = close || Same_Word(option, "close");
                keep_alive = keep_alive || Same_Word(option, "keep-alive");
            });
        }
    }
};

}  // namespace

Http1AnswerReader::Http1AnswerReader(qsizetype max_body) : max_body_(max_body) {}

// Setting state_ ends Feed's loop. The connection cannot be used again, since where the next
// answer would start is unknown.
Http1AnswerReader::State Http1AnswerReader::Fail(QString why) {
    state_ = State::Failed;
    keep_alive_ = false;
    failure_ = std::move(why);
    return state_;
}

Http1AnswerReader::State Http1AnswerReader::Fail_Too_Large() {
    too_large_ = true;
    return Fail(QStringLiteral("回應超過 %1 位元組的上限").arg(max_body_));
}

// Needs head_ to end with the blank line, so that every search for a line end finds one. The views
// point into head_, which is therefore cleared only after the last field is read.
void Http1AnswerReader::Read_Head() {
    const std::string_view head(head_);
    const std::size_t line_end = head.find("\r\n");
    const std::string_view status_line = head.substr(0, line_end);
    // "HTTP/1.x 200 OK"; the reason may be empty or missing.
    if (status_line.size() < 12 || status_line.substr(0, 7) != "HTTP/1." ||
        !Is_Digit(status_line[7]) || status_line[8] != ' ' || !Is_Digit(status_line[9]) ||
        !Is_Digit(status_line[10]) || !Is_Digit(status_line[11]) ||
        (status_line.size() > 12 && status_line[12] != ' ')) {
        Fail(QStringLiteral("回應的狀態列不對"));
        return;
    }
    const bool old_http = status_line[7] == '0';
    const long status =
        (status_line[9] - '0') * 100 + (status_line[10] - '0') * 10 + (status_line[11] - '0');

    Fields fields;
    std::string_view rest = head.substr(line_end + 2);
    std::string_view name;
    std::string value;  // a folded value is joined with blanks
    while (true) {
        const std::size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            // A continuation line needs a field before it to continue.
            if (name.empty()) {
                Fail(QStringLiteral("回應的標頭不對"));
                return;
            }
            value += ' ';
            value += Trim(line);
            continue;
        }
        // A field is read only when the next line shows that no continuation follows; the blank
        // line at the end releases the last one.
        if (!name.empty()) fields.Read(name, value);
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        name = line.substr(0, colon);
        // A line without a colon, an empty name and a blank inside or after the name are all
        // refused.
        if (colon == std::string_view::npos || name.empty() ||
            name.find_first_of(" \t") != std::string_view::npos) {
            Fail(QStringLiteral("回應的標頭不對"));
            return;
        }
        value.assign(Trim(line.substr(colon + 1)));
    }
    head_.clear();

    if (status >= 100 && status < 200) {
        // We never ask to switch protocols; any other informational answer precedes the real one.
        if (status == 101) Fail(QStringLiteral("回應要求切換協定"));
        // The phase is still Head, so Feed collects the real answer's head in the emptied head_.
        return;
    }
    status_ = status;
    // HTTP/1.0 closes unless keep-alive was given, later versions stay open unless close was;
    // close wins over keep-alive.
    keep_alive_ = !fields.close && (!old_http || fields.keep_alive);
    // These two have no body, whatever their fields say about a length.
    if (status == 204 || status == 304) {
        state_ = State::Done;
    } else if (fields.coded) {
        // A length beside a coding is not to be trusted for the next answer's start.
        keep_alive_ = keep_alive_ && fields.chunked && !fields.length;
        // When chunked is not the last coding nothing marks the end, so the body runs until the
        // connection closes.
        phase_ = fields.chunked ? Phase::ChunkSize : Phase::ToClose;
    } else if (fields.length_conflicts) {
        Fail(QStringLiteral("回應的長度不對"));
    } else if (fields.length) {
        if (*fields.length > max_body_) {
            Fail_Too_Large();
            return;
        }
        remaining_ = *fields.length;
        // Reserves 1 MiB at most, so that a large announced length takes no memory before its
        // bytes arrive.
        body_.reserve(std::min<qsizetype>(remaining_, qsizetype{1} << 20));
        phase_ = Phase::Length;
        // Done must be set here, as Feed's loop stops when no bytes are left and would not reach
        // the Length phase.
        if (remaining_ == 0) state_ = State::Done;
    } else {
        keep_alive_ = false;
        phase_ = Phase::ToClose;
    }
}

// Gathers a line in line_ over as many calls as it takes, and strips its line end. False means
// either that more bytes are needed or that reading failed; the caller leaves its case and Feed's
// loop condition tells the two apart. The caller must leave line_ empty before the next line.
bool Http1AnswerReader::Take_Line(std::string_view& received) {
    const std::size_t newline = received.find('\n');
    const std::size_t take = newline == std::string_view::npos ? received.size() : newline + 1;
    if (line_.size() + take > kMaxAnswerHeadBytes) {
        Fail(QStringLiteral("回應的分段超過 %1 位元組的上限").arg(kMaxAnswerHeadBytes));
        return false;
    }
    line_.append(received.data(), take);
    received.remove_prefix(take);
    if (newline == std::string_view::npos) return false;
    if (line_.size() < 2 || line_[line_.size() - 2] != '\r') {
        Fail(QStringLiteral("回應的分段不對"));
        return false;
    }
    line_.resize(line_.size() - 2);
    return true;
}

// Takes no more than asked for and leaves the rest in received for the next phase.
qsizetype Http1AnswerReader::Take_Body(std::string_view& received, qsizetype most) {
    const auto n = std::min<qsizetype>(most, static_cast<qsizetype>(received.size()));
    body_.append(received.data(), n);
    received.remove_prefix(static_cast<std::size_t>(n));
    return n;
}

Http1AnswerReader::State Http1AnswerReader::Feed(std::string_view received) {
    // Lets Close tell an answer cut short from a connection closed before any byte came.
    if (state_ == State::Reading && !received.empty()) started_ = true;
    while (state_ == State::Reading && !received.empty()) {
        switch (phase_) {
            case Phase::Head: {
                // The blank line may be split between pieces, with "\r\n\r" at the end of one and
                // "\n" starting the next, so the search goes back three bytes.
                const std::size_t scan_from = head_.size() < 3 ? 0 : head_.size() - 3;
                const std::size_t take =
                    std::min(received.size(), kMaxAnswerHeadBytes - head_.size());
                head_.append(received.data(), take);
                const std::size_t end = head_.find("\r\n\r\n", scan_from);
                if (end == std::string::npos) {
                    received.remove_prefix(take);
                    if (head_.size() >= kMaxAnswerHeadBytes)
                        Fail(QStringLiteral("回應的標頭超過 %1 位元組的上限")
                                 .arg(kMaxAnswerHeadBytes));
                    break;
                }
                // What came after the blank line is the body's, or the next head's.
                const std::size_t head_size = end + 4;
                // Takes back only the head's own bytes. With 90 held and 30 added, a head of 100
                // leaves 20 over, so 10 are removed from received.
                received.remove_prefix(take - (head_.size() - head_size));
                head_.resize(head_size);
                Read_Head();
                break;
            }
            case Phase::Length:
                remaining_ -= Take_Body(received, remaining_);
                if (remaining_ == 0) state_ = State::Done;
                break;
            case Phase::ChunkSize: {
                if (!Take_Line(received)) break;
                // chunk-size in hex, then maybe blanks and extensions after ';'
                std::size_t i = 0;
                qsizetype size = 0;
                int digit = 0;
                // "1A;x" gives 26 and leaves ";x". The loop stops once the size is past the limit,
                // so a long run of digits cannot make it grow on.
                while (i < line_.size() && (digit = Hex_Digit(line_[i])) >= 0 &&
                       size <= max_body_) {
                    size = size * 16 + digit;
                    ++i;
                }
                const std::string_view after = Trim(std::string_view(line_).substr(i));
                // Tested before the syntax, because a loop stopped by the limit may leave digits
                // unread that would look like a malformed line. The limit is on all chunks
                // together.
                if (size > max_body_ - body_.size()) {
                    Fail_Too_Large();
                } else if (i == 0 || (!after.empty() && after.front() != ';')) {
                    Fail(QStringLiteral("回應的分段不對"));
                } else {
                    remaining_ = size;
                    // A chunk of size 0 is the last one, and trailers or the closing blank line
                    // follow it.
                    phase_ = size == 0 ? Phase::Trailers : Phase::ChunkData;
                }
                line_.clear();
                break;
            }
            case Phase::ChunkData:
                remaining_ -= Take_Body(received, remaining_);
                if (remaining_ == 0) phase_ = Phase::ChunkEnd;
                break;
            case Phase::ChunkEnd:
                if (!Take_Line(received)) break;
                // Chunk data must be followed directly by a line end. line_ is empty when this
                // passes, so it needs no clearing.
                if (!line_.empty()) Fail(QStringLiteral("回應的分段不對"));
                phase_ = Phase::ChunkSize;
                break;
            case Phase::Trailers:
                if (!Take_Line(received)) break;
                // The 2 stands for the line end that Take_Line stripped. The trailers are counted
                // against the limit together and then dropped.
                trailer_bytes_ += line_.size() + 2;
                if (line_.empty())
                    state_ = State::Done;
                else if (trailer_bytes_ > kMaxAnswerHeadBytes)
                    Fail(QStringLiteral("回應的標頭超過 %1 位元組的上限").arg(kMaxAnswerHeadBytes));
                line_.clear();
                break;
            case Phase::ToClose:
                if (body_.size() + static_cast<qsizetype>(received.size()) > max_body_) {
                    Fail_Too_Large();
                    break;
                }
                Take_Body(received, static_cast<qsizetype>(received.size()));
                break;
        }
    }
    // Bytes after the end of the answer belong to nothing that was asked for, so the connection is
    // not kept. This also holds when they come in a later call.
    if (state_ == State::Done && !received.empty()) keep_alive_ = false;
    return state_;
}

// The peer's close ends the body only in the ToClose phase; in any other the answer is incomplete.
// Once Done or Failed, the call changes nothing.
Http1AnswerReader::State Http1AnswerReader::Close() {
    if (state_ != State::Reading) return state_;
    keep_alive_ = false;
    if (phase_ == Phase::ToClose) {
        state_ = State::Done;
        return state_;
    }
    return Fail(started_ ? QStringLiteral("回應不完整，連線就中斷了")
                         : QStringLiteral("連線在回應之前就關閉了"));
}

}  // namespace kp::platform

// The client's reading of an HTTP/1.1 answer: each case's bytes are fed whole, a byte at a
// time and split in two at every place, and must read the same every way.

#include "platform/remote/http1_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kp::platform::Http1AnswerReader;
using State = Http1AnswerReader::State;

namespace {

struct AnswerCase {
    const char* name = "";
    std::string bytes{};
    bool then_closed = false;  // the peer closes after the bytes
    State state = State::Done;
    long status = 200;
    std::string body{};
    bool keep_alive = true;
    bool too_large = false;
    qsizetype max_body = 16;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

std::string Name(const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; }

struct Read {
    State state;
    long status;
    std::string body{};
    bool keep_alive;
    bool too_large;
};

Read Read_In(const AnswerCase& c, const std::vector<std::size_t>& cuts) {
    Http1AnswerReader reader(c.max_body);
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        reader.Feed(std::string_view(c.bytes).substr(from, cut - from));
        from = cut;
    }
    reader.Feed(std::string_view(c.bytes).substr(from));
    if (c.then_closed) reader.Close();
    return {reader.state(), reader.Status(), reader.Body().toStdString(), reader.Keep_Alive(),
            reader.Too_Large()};
}

class Http1Answer : public testing::TestWithParam<AnswerCase> {};

}  // namespace

TEST_P(Http1Answer, ReadsTheSameInAnyPieces) {
    const AnswerCase& c = GetParam();
    std::vector<std::vector<std::size_t>> ways{{}};
    std::vector<std::size_t> every_byte;
    for (std::size_t i = 1; i < c.bytes.size(); ++i) every_byte.push_back(i);
    ways.push_back(every_byte);
    if (c.bytes.size() < 1024)
        for (std::size_t i = 1; i < c.bytes.size(); ++i) ways.push_back({i});

    for (const auto& cuts : ways) {
        const Read read = Read_In(c, cuts);
        const std::string how = cuts.empty()      ? "whole"
                                : cuts.size() > 1 ? "bytewise"
                                                  : "cut at " + std::to_string(cuts[0]);
        ASSERT_EQ(read.state, c.state) << how;
        EXPECT_EQ(read.too_large, c.too_large) << how;
        EXPECT_FALSE(read.keep_alive && read.state == State::Failed) << how;
        if (c.state != State::Done) continue;
        EXPECT_EQ(read.status, c.status) << how;
        EXPECT_EQ(read.body, c.body) << how;
        EXPECT_EQ(read.keep_alive, c.keep_alive) << how;
    }
}

// A case reads as Done with status 200, the body and the connection kept, unless it says else.
INSTANTIATE_TEST_SUITE_P(
    Framings, Http1Answer,
    testing::Values(
        AnswerCase{.name = "ByLength",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
                   .body = "hello"},
        AnswerCase{.name = "NamesAndTokensInAnyCase",
                   .bytes = "HTTP/1.1 200 OK\r\ncontent-LENGTH:5\r\nCONNECTION: Keep-Alive\r\n"
                            "\r\nhello",
                   .body = "hello"},
        AnswerCase{.name = "ChunkedWithExtensionsAndTrailers",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "5;x=1\r\nhello\r\nA \r\n, world!!!\r\n0\r\nX-Trailer: 1\r\n\r\n",
                   .body = "hello, world!!!"},
        AnswerCase{.name = "ChunkedLastAmongCodings",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity, Chunked\r\n\r\n"
                            "2\r\n{}\r\n0\r\n\r\n",
                   .body = "{}"},
        AnswerCase{.name = "ContinueSkipped",
                   .bytes = "HTTP/1.1 100 Continue\r\n\r\n"
                            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}",
                   .body = "{}"},
        AnswerCase{.name = "EarlyHintsSkipped",
                   .bytes = "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                            "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 2\r\n\r\n{}",
                   .status = 413,
                   .body = "{}"},
        AnswerCase{.name = "StatusWithoutReason",
                   .bytes = "HTTP/1.1 401\r\nContent-Length: 0\r\n\r\n",
                   .status = 401},
        AnswerCase{.name = "NoContent", .bytes = "HTTP/1.1 204 No Content\r\n\r\n", .status = 204},
        AnswerCase{.name = "ConnectionClose",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}",
                   .body = "{}",
                   .keep_alive = false},
        AnswerCase{.name = "CloseFoldedIntoTheOptions",
                   .bytes = "HTTP/1.1 200 OK\r\nConnection: keep-alive,\r\n close\r\n"
                            "Content-Length: 2\r\n\r\n{}",
                   .body = "{}",
                   .keep_alive = false},
        AnswerCase{.name = "OldHttpIsNotKept",
                   .bytes = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n{}",
                   .body = "{}",
                   .keep_alive = false},
        AnswerCase{.name = "OldHttpKeptAlive",
                   .bytes = "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n"
                            "\r\n{}",
                   .body = "{}"},
        AnswerCase{.name = "LengthRepeatedAlike",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2, 2\r\n"
                            "\r\n{}",
                   .body = "{}"},
        AnswerCase{.name = "WithoutLengthReadToTheClose",
                   .bytes = "HTTP/1.1 200 OK\r\n\r\n{\"a\":1}",
                   .then_closed = true,
                   .body = "{\"a\":1}",
                   .keep_alive = false},
        AnswerCase{.name = "OtherCodingReadToTheClose",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxyz",
                   .then_closed = true,
                   .body = "xyz",
                   .keep_alive = false},
        AnswerCase{.name = "CodingAndLengthNotKept",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 9"
                            "\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
                   .body = "{}",
                   .keep_alive = false},
        AnswerCase{.name = "BytesAfterTheAnswerEndTheConnection",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}HTTP/1.1",
                   .body = "{}",
                   .keep_alive = false},
        AnswerCase{.name = "UnfinishedIsStillReading",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhe",
                   .state = State::Reading}),
    Name);

INSTANTIATE_TEST_SUITE_P(
    Refusals, Http1Answer,
    testing::Values(
        AnswerCase{
            .name = "NotHttp", .bytes = "SSH-2.0-OpenSSH_9.2\r\n\r\n", .state = State::Failed},
        AnswerCase{.name = "StatusNotThreeDigits",
                   .bytes = "HTTP/1.1 2x0 OK\r\n\r\n",
                   .state = State::Failed},
        AnswerCase{.name = "OtherHttpVersion",
                   .bytes = "HTTP/2.0 200 OK\r\nContent-Length: 0\r\n\r\n",
                   .state = State::Failed},
        AnswerCase{.name = "LengthsDiffer",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
                   .state = State::Failed},
        AnswerCase{.name = "LengthNotDecimal",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
                   .state = State::Failed},
        AnswerCase{.name = "LineWithoutColon",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\n{}",
                   .state = State::Failed},
        AnswerCase{.name = "BlankBeforeColon",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length : 2\r\n\r\n{}",
                   .state = State::Failed},
        AnswerCase{.name = "SwitchingProtocols",
                   .bytes = "HTTP/1.1 101 Switching Protocols\r\n\r\n",
                   .state = State::Failed},
        AnswerCase{.name = "ChunkSizeNotHex",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
                   .state = State::Failed},
        AnswerCase{.name = "ChunkDataNotEndedByALineEnd",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}XX\r\n",
                   .state = State::Failed},
        AnswerCase{.name = "ChunkLineEndedByABareLineFeed",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\n{}\r\n",
                   .state = State::Failed},
        AnswerCase{.name = "CutShortByTheClose",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
                   .then_closed = true,
                   .state = State::Failed},
        AnswerCase{.name = "ChunkedCutShortByTheClose",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n",
                   .then_closed = true,
                   .state = State::Failed},
        AnswerCase{.name = "ClosedBeforeAnyByte", .then_closed = true, .state = State::Failed}),
    Name);

// The bound of these cases' bodies is 16 bytes.
INSTANTIATE_TEST_SUITE_P(
    Bounds, Http1Answer,
    testing::Values(
        AnswerCase{.name = "LengthAtTheBound",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n0123456789abcdef",
                   .body = "0123456789abcdef"},
        AnswerCase{.name = "LengthOverTheBound",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n",
                   .state = State::Failed,
                   .too_large = true},
        AnswerCase{.name = "LengthPastAnyNumber",
                   .bytes = "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
                   .state = State::Failed},
        AnswerCase{.name = "ChunksOverTheBound",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "a\r\n0123456789\r\n7\r\n",
                   .state = State::Failed,
                   .too_large = true},
        AnswerCase{.name = "ChunkSizePastAnyNumber",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "fffffffffffffffffffffffff\r\n",
                   .state = State::Failed,
                   .too_large = true},
        AnswerCase{.name = "ReadToTheCloseOverTheBound",
                   .bytes = "HTTP/1.1 200 OK\r\n\r\n0123456789abcdefg",
                   .then_closed = true,
                   .state = State::Failed,
                   .too_large = true},
        AnswerCase{.name = "HeadOverTheBound",
                   .bytes = "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(70000, 'a'),
                   .state = State::Failed},
        AnswerCase{.name = "TrailersOverTheBound",
                   .bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n" +
                            std::string(70000, 'a'),
                   .state = State::Failed}),
    Name);

TEST(Http1AnswerStart, IsSeenWithTheFirstByte) {
    Http1AnswerReader reader;
    EXPECT_FALSE(reader.Started());
    reader.Feed("H");
    EXPECT_TRUE(reader.Started());
    EXPECT_EQ(reader.Close(), State::Failed);
}

// Random answers for the HTTP/1.1 answer reader, made of the status lines, fields and body
// framings that decide it, sometimes with a byte changed; each read whole, a byte at a time and
// cut at every place. From a fixed seed, bounded in count.

#include "answer_inputs.h"

#include "tests/support/random_seed.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

namespace {

class Answers : public kp::test::RandomPicks {
public:
    using RandomPicks::RandomPicks;

    std::string Chunks() {
        std::string chunks;
        for (std::size_t n = Below(4); n > 0; --n) {
            const std::size_t size = Below(20);
            static constexpr std::array<const char*, 4> kAfter = {"", ";x=1", " ", "\t;y"};
            chunks += (std::ostringstream() << std::hex << size).str() + kAfter[Below(4)] + "\r\n" +
                      std::string(size, 'c') + "\r\n";
        }
        if (Below(4) != 0) chunks += Below(2) == 0 ? "0\r\n\r\n" : "0\r\nX-Trailer: 1\r\n\r\n";
        return chunks;
    }

    std::string Answer() {
        static constexpr std::array<const char*, 12> kStatus = {
            "HTTP/1.1 200 OK",
            "HTTP/1.1 200",
            "HTTP/1.0 200 OK",
            "HTTP/1.1 413 Too Large",
            "HTTP/1.1 204 No Content",
            "HTTP/1.1 304 Not Modified",
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK",
            "HTTP/1.1 103 Early Hints",
            "HTTP/1.1 101 Switching",
            "HTTP/2 200",
            "HTTP/1.1 2x0 OK",
            "HTTP/1.1 099 Low"};
        static constexpr std::array<const char*, 16> kFields = {"Content-Length: 0",
                                                                "Content-Length: 5",
                                                                "content-length:16",
                                                                "Content-Length: 17",
                                                                "Content-Length: 5, 5",
                                                                "Content-Length: 5, 6",
                                                                "Content-Length: -1",
                                                                "Transfer-Encoding: chunked",
                                                                "Transfer-Encoding: gzip",
                                                                "Transfer-Encoding: gzip, chunked",
                                                                "Connection: close",
                                                                "Connection: keep-alive",
                                                                "Connection: keep-alive,\r\n close",
                                                                " folded",
                                                                "No colon",
                                                                "Name : blank"};
        std::string answer = kStatus[Below(kStatus.size())] + std::string("\r\n");
        for (std::size_t n = Below(4); n > 0; --n)
            answer += kFields[Below(kFields.size())] + std::string("\r\n");
        if (Below(8) != 0) answer += "\r\n";
        answer += Below(2) == 0 ? Chunks() : std::string(Below(24), 'b');
        if (Below(6) == 0) answer += "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz";
        static constexpr std::string_view kTelling = "\r\n: ;0159aF,";
        Change_Some_Bytes(answer, 2, kTelling);
        return answer;
    }
};

TEST(Http1AnswerRandomInputs, ReadTheSameInAnyPieces) {
    const std::uint64_t seed = kp::test::Random_Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    Answers answers(seed);
    static constexpr std::array<qsizetype, 5> kBounds = {0, 1, 16, 100, 1000};
    for (int i = 0; i < 3000 && !HasFailure(); ++i) {
        const std::string bytes = answers.Answer();
        const qsizetype max_body = kBounds[answers.Below(kBounds.size())];
        const bool closed = answers.Below(2) == 0;
        for (std::size_t cut = 0; cut <= bytes.size() && !HasFailure(); ++cut) {
            kp::fuzz::Exercise_Answer(bytes, max_body, closed, cut, [&](const char* property) {
                ADD_FAILURE() << property << " (" << testing::PrintToString(bytes) << ", bound "
                              << max_body << (closed ? ", closed" : "") << ", cut at " << cut
                              << ")";
            });
        }
    }
}

}  // namespace

// Random requests for the framing, made of the header lines that decide it, sometimes with a
// byte changed, each framed whole and cut at every place. From a fixed seed, bounded in count.

#include "framing_inputs.h"

#include "tests/support/random_seed.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Assembles requests from picked fragments and passes each, with a body bound and a cut position,
// to Exercise_Framing, which reports a broken property through a callback. One test draws its
// requests from a seeded generator; the other uses no randomness and builds heads of an exact size
// around kMaxHeaderBytes. Both go through Expect_Sound, which turns a report into a test failure
// that carries the input.
class Requests : public kp::test::RandomPicks {
public:
    using RandomPicks::RandomPicks;

    // The order of draws and the table contents decide what a seed yields, so changing either
    // changes the requests that a reported seed reproduces.
    std::string Request() {
        static constexpr std::array<const char*, 8> kStarts = {"POST / HTTP/1.1\r\n",
                                                               "GET / HTTP/1.1\r\n",
                                                               "POST /query HTTP/1.0\r\n",
                                                               "",
                                                               "\r\n",
                                                               "POST / HTTP/1.1",
                                                               "POST / HTTP/1.1\r\n\r\n",
                                                               "x\r\n"};
        // Lengths 100 and 101 sit at and just past the larger body bound used below. The X-Filler
        // entry brings its own line end, so the one appended after it makes a blank line that ends
        // the head early.
        static constexpr std::array<const char*, 22> kLines = {
            "Content-Length: 0",
            "Content-Length: 3",
            "content-length:\t5 ",
            "CONTENT-LENGTH: 12",
            "Content-Length: 100",
            "Content-Length: 101",
            "Content-Length: -1",
            "Content-Length: 3 3",
            "Content-Length: 0x3",
            "Content-Length: ",
            "Content-Length:999999999999999999",
            "Content-Length: 0000000000000000003",
            "Content-Length : 3",
            "Transfer-Encoding: chunked",
            "Content-Encoding: identity",
            "Content-Encoding: gzip",
            "Expect: 100-continue",
            "expect:100-CONTINUE",
            "Host: x",
            "no colon",
            ": empty name",
            "X-Filler: \r\n"};
        std::string request = kStarts[Below(kStarts.size())];
        const std::size_t lines = Below(5);
        for (std::size_t i = 0; i < lines; ++i)
            request += std::string(kLines[Below(kLines.size())]) + "\r\n";
        if (Below(8) != 0) request += "\r\n";
        // The length is drawn without regard to any Content-Length above, so the body may be
        // short, exact or too long. One time in four it ranges up to 129 bytes, otherwise up to
        // 13.
        request += std::string(Below(Below(4) == 0 ? 130 : 14), 'b');
        if (Below(4) == 0) request += "POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\nz";
        // A byte changed into one that means something to the framing.
        static constexpr std::string_view kTelling = "\r\n: \t0123456789-";
        Change_Some_Bytes(request, 3, kTelling);
        return request;
    }
};

// The message holds the bytes, bound and cut, enough to replay a failing case without its seed.
void Expect_Sound(const std::string& received, std::size_t max_body, std::size_t cut) {
    kp::fuzz::Exercise_Framing(received, max_body, cut, [&](const char* property) {
        ADD_FAILURE() << property << " (" << testing::PrintToString(received) << ", bound "
                      << max_body << ", cut at " << cut << ")";
    });
}

// ADD_FAILURE does not end the test, so both loops check HasFailure to stop at the first bad cut.
TEST(FramingRandomInputs, EveryCutOfShortRequests) {
    const std::uint64_t seed = kp::test::Random_Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    Requests requests(seed);
    for (int i = 0; i < 3000 && !HasFailure(); ++i) {
        const std::string received = requests.Request();
        const std::size_t max_body = requests.Below(3) == 0 ? requests.Below(16) : 100;
        for (std::size_t cut = 0; cut <= received.size() && !HasFailure(); ++cut)
            Expect_Sound(received, max_body, cut);
    }
}

// Heads that end just inside and just past their bound, cut around it.
TEST(FramingRandomInputs, HeadsAtTheirBound) {
    const std::string start = "POST / HTTP/1.1\r\nContent-Length: 2\r\nX-Filler: ";
    for (std::size_t head = kp::service::kMaxHeaderBytes - 2;
         head <= kp::service::kMaxHeaderBytes + 2; ++head) {
        // The 4 is the closing blank line, counted in the head. The subtraction is unsigned: start
        // is 46 bytes, so a kMaxHeaderBytes below 52 would wrap it.
        const std::string received =
            start + std::string(head - start.size() - 4, 'a') + "\r\n\r\n{}";
        // Cuts run from two bytes before the closing "\r\n\r\n" to the whole input, head + 2
        // bytes.
        for (std::size_t cut = head - 6; cut <= received.size(); ++cut)
            Expect_Sound(received, 100, cut);
    }
}

}  // namespace

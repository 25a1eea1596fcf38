// Where a request ends before any parser sees it: exactly the stated body, and refusals for
// whatever could make the handler get more bytes than were counted.

#include "service/request_framing.h"

#include <gtest/gtest.h>

#include <string>

using kp::service::Frame_Request;
using kp::service::Framing;

namespace {

// Raw request bytes go through Frame_Request with a body limit of 100, and the answer is one of
// three kinds: wait for more, complete with a length, or refused with a wire code. A case fills in
// the length or the code only where its kind uses it, and the test compares only that one.
struct FramingCase {
    const char* name;
    std::string received;
    Framing::Kind kind;
    std::size_t length;  // Complete only
    const char* code;    // Refused only: the wire code
};

// Stops before the blank line that ends the headers, so each case adds its own headers and the
// ending itself.
const std::string kHead = "POST / HTTP/1.1\r\nHost: x\r\n";

class RequestFraming : public testing::TestWithParam<FramingCase> {};

TEST_P(RequestFraming, FramesOrRefuses) {
    const FramingCase& c = GetParam();
    const Framing f = Frame_Request(c.received, 100);
    // The kind is settled first because the length and the refusal are each read for one kind
    // only.
    ASSERT_EQ(f.kind, c.kind);
    if (c.kind == Framing::Kind::Complete) {
        EXPECT_EQ(f.length, c.length);
    }
    if (c.kind == Framing::Kind::Refused) {
        EXPECT_EQ(kp::platform::Error_Code(f.refusal.code), QLatin1String(c.code));
    }
}

// A complete length covers headers, blank line and body. In BodyWhole the 24 is 19 for the length
// line, 2 for the blank line and 3 for "abc"; NextRequestBehind has one space less, hence 23, and
// leaves "POST" uncounted. OverTheLimit is refused from its header alone, before a body arrives.
// HugeLength does not fit in 64 bits. Two lengths are refused even when they agree, and a header
// without an end is refused once it is too long, so waiting for more has a bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestFraming,
    testing::Values(
        FramingCase{"HeaderNotEnded", kHead + "Content-Length: 3\r\n", Framing::Kind::Incomplete, 0,
                    ""},
        FramingCase{"BodyShort", kHead + "Content-Length: 3\r\n\r\nab", Framing::Kind::Incomplete,
                    0, ""},
        FramingCase{"BodyWhole", kHead + "Content-Length: 3\r\n\r\nabc", Framing::Kind::Complete,
                    kHead.size() + 24, ""},
        FramingCase{"NextRequestBehind", kHead + "content-length:3\r\n\r\nabcPOST",
                    Framing::Kind::Complete, kHead.size() + 23, ""},
        FramingCase{"NoBody", "GET / HTTP/1.1\r\n\r\n", Framing::Kind::Complete, 18, ""},
        FramingCase{"OverTheLimit", kHead + "Content-Length: 101\r\n\r\n", Framing::Kind::Refused,
                    0, "too_large"},
        FramingCase{"HugeLength", kHead + "Content-Length: 99999999999999999999\r\n\r\n",
                    Framing::Kind::Refused, 0, "malformed"},
        FramingCase{"SignedLength", kHead + "Content-Length: -1\r\n\r\n", Framing::Kind::Refused, 0,
                    "malformed"},
        FramingCase{"TwoLengths", kHead + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc",
                    Framing::Kind::Refused, 0, "malformed"},
        FramingCase{"Chunked", kHead + "Transfer-Encoding: chunked\r\n\r\n", Framing::Kind::Refused,
                    0, "malformed"},
        FramingCase{"Gzip", kHead + "Content-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc",
                    Framing::Kind::Refused, 0, "malformed"},
        FramingCase{"Identity", kHead + "Content-Encoding: identity\r\nContent-Length: 1\r\n\r\na",
                    Framing::Kind::Complete, kHead.size() + 50, ""},
        FramingCase{"HeaderTooLong", kHead + "X: " + std::string(20000, 'a'),
                    Framing::Kind::Refused, 0, "malformed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Such a client holds its body back until it is told to go on, so Incomplete alone would leave
// both sides waiting; the flag tells the caller that an interim answer is due.
TEST(RequestFraming, AsksForContinueWhenTheClientWaitsForIt) {
    const Framing f =
        Frame_Request(kHead + "Expect: 100-continue\r\nContent-Length: 3\r\n\r\n", 100);
    EXPECT_EQ(f.kind, Framing::Kind::Incomplete);
    EXPECT_TRUE(f.expects_continue);
}

}  // namespace

/*
 * Pins down the edge behaviour of the small string helpers, mostly through tables of input and
 * expected result that feed one parameterized test per helper. The token splitter gets the closest
 * look because it changes the text it is given: its tables check the token and the remaining text
 * together, and later tests call it repeatedly on one string. The last test covers its error path,
 * where the outcome is a message on top of the return value.
 */
#include "shared/base/text_helpers.h"

#include "print_qstring.h"
#include "shared/base/messages.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace kp;

namespace {

// Serves both the slash and the blank tests, which each map one text to another.
struct TextCase {
    QString input;
    QString expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase; without it a failing case would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << Shown(c.input); }

class StripSlash : public testing::TestWithParam<TextCase> {};

TEST_P(StripSlash, RemovesEverySlashAndNothingElse) {
    EXPECT_EQ(Strip_Slash(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, StripSlash,
                         testing::Values(TextCase{"113/03/15", "1130315"},
                                         TextCase{" 1/ 2 ", " 1 2 "}, TextCase{"///", ""},
                                         TextCase{"", ""}, TextCase{"中/文", "中文"}));

class TrimBlanks : public testing::TestWithParam<TextCase> {};

TEST_P(TrimBlanks, TrimsOnlyPlainBlanks) {
    EXPECT_EQ(Trim_Blanks(GetParam().input), GetParam().expected);
}

// Only U+0020 is trimmed. In "\ta " the trailing blank goes while the leading tab stays, and the
// full-width blank U+3000 is kept as text.
INSTANTIATE_TEST_SUITE_P(Texts, TrimBlanks,
                         testing::Values(TextCase{"  a b  ", "a b"}, TextCase{"   ", ""},
                                         TextCase{"\ta ", "\ta"}, TextCase{"\u3000a", "\u3000a"}));

struct ByteLenCase {
    QString value;
    qsizetype bytes;
};

void PrintTo(const ByteLenCase& c, std::ostream* out) { *out << Shown(c.value); }

class ByteLen : public testing::TestWithParam<ByteLenCase> {};

TEST_P(ByteLen, CountsCodePage950Bytes) { EXPECT_EQ(Byte_Len(GetParam().value), GetParam().bytes); }

// ASCII counts one byte and a Chinese character two, so "A中1" is 1 + 2 + 1 = 4. The emoji is two
// QChars but one character, so "x😀" gives 1 + 1 = 2, not 3.
INSTANTIATE_TEST_SUITE_P(Texts, ByteLen,
                         testing::Values(ByteLenCase{"", 0}, ByteLenCase{"113/03", 6},
                                         ByteLenCase{"中文", 4}, ByteLenCase{"A中1", 4},
                                         // Characters the code page lacks become one "?" each.
                                         ByteLenCase{QString(QChar(0xD800)), 1},
                                         ByteLenCase{"x😀", 2}));

struct RemoveCase {
    QString text;
    QString piece;
    QString expected;
};

void PrintTo(const RemoveCase& c, std::ostream* out) {
    *out << Shown(c.text) << " less " << Shown(c.piece);
}

class RemoveText : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveText, RemovesFromTheLeftWithoutOverlap) {
    EXPECT_EQ(Remove_Text(GetParam().text, GetParam().piece), GetParam().expected);
}

// The scan goes on behind each match: in "aaa" the first two letters go and the single "a" left
// cannot match. An empty piece removes nothing, and case matters, so "a" leaves "Abc" alone.
INSTANTIATE_TEST_SUITE_P(Texts, RemoveText,
                         testing::Values(RemoveCase{"aaa", "aa", "a"},
                                         RemoveCase{"abcabc", "bc", "aa"},
                                         // What the removal joins is not removed again.
                                         RemoveCase{"aabb", "ab", "ab"},
                                         RemoveCase{"abc", "", "abc"}, RemoveCase{"", "x", ""},
                                         RemoveCase{"Abc", "a", "Abc"},
                                         RemoveCase{"中文中文", "文", "中中"}));

TEST(RemoveText, DefaultPieceRemovesEveryBlank) {
    EXPECT_EQ(Remove_Text(QStringLiteral(" a  b c ")), QStringLiteral("abc"));
}

struct SplitCase {
    QString text;
    QString delimiter;
    int options;
    QString token;
    QString rest;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << Shown(c.text) << " by " << Shown(c.delimiter) << " options " << c.options;
}

class SplitToken : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitToken, TakesTokenAndShortensText) {
    const SplitCase& c = GetParam();
    // The splitter shortens its argument in place, so it works on a copy and the parameter stays
    // intact.
    QString text = c.text;
    EXPECT_EQ(Split_Token(text, c.delimiter, c.options), c.token);
    EXPECT_EQ(text, c.rest);
}

// The text is cut at the first match and the delimiter itself is dropped. In "aaa" by "aa" the
// match is at index 0, so the token is empty and "a" remains. Without a match the whole text is
// the token and nothing remains.
INSTANTIATE_TEST_SUITE_P(
    Forward, SplitToken,
    testing::Values(SplitCase{"a,b,c", ",", 0, "a", "b,c"},
                    SplitCase{"a::b::c", "::", 0, "a", "b::c"}, SplitCase{",,x", ",", 0, "", ",x"},
                    SplitCase{"x,", ",", 0, "x", ""}, SplitCase{"aaa", "aa", 0, "", "a"},
                    SplitCase{"abc", ",", 0, "abc", ""}, SplitCase{"", ",", 0, "", ""},
                    SplitCase{"Ab", "a", 0, "Ab", ""},
                    // Only the bit of value 4 counts.
                    SplitCase{"a,b", ",", 1, "a", "b"}));

// Here the cut is at the last match, the token is what follows it and the rest what precedes it.
// For "aaa" by "aa" that match starts at index 1, again giving an empty token and "a"; "x,," gives
// an empty token and leaves "x,".
INSTANTIATE_TEST_SUITE_P(FromEnd, SplitToken,
                         testing::Values(SplitCase{"a,b,c", ",", kSplitFromEnd, "c", "a,b"},
                                         SplitCase{"a::b::c", "::", kSplitFromEnd, "c", "a::b"},
                                         SplitCase{"x,,", ",", kSplitFromEnd, "", "x,"},
                                         SplitCase{",x", ",", kSplitFromEnd, "x", ""},
                                         SplitCase{"aaa", "aa", kSplitFromEnd, "", "a"},
                                         SplitCase{"abc", ",", kSplitFromEnd, "abc", ""},
                                         SplitCase{"a,b", ",", kSplitFromEnd | 1, "b", "a"}));

TEST(SplitToken, DefaultDelimiterIsOneBlank) {
    QString text = QStringLiteral("A01 王小明  x");
    EXPECT_EQ(Split_Token(text), QStringLiteral("A01"));
    EXPECT_EQ(Split_Token(text), QStringLiteral("王小明"));
    // Two blanks follow the name: the previous call consumed the first, so this one meets the
    // second at once and returns an empty token.
    EXPECT_EQ(Split_Token(text), QString());
    EXPECT_EQ(text, QStringLiteral("x"));
}

TEST(SplitToken, WalksEveryTokenInBothDirections) {
    const QString all = QStringLiteral("C01, C02, , C03");
    QStringList forward;
    // An empty token does not end the walk, only an empty rest does. A text ending in the
    // delimiter therefore yields no last empty token: "x, " would give just "x".
    for (QString text = all; !text.isEmpty();) forward << Split_Token(text, QStringLiteral(", "));
    EXPECT_EQ(forward, (QStringList{"C01", "C02", "", "C03"}));

    QStringList backward;
    for (QString text = all; !text.isEmpty();) {
        backward << Split_Token(text, QStringLiteral(", "), kSplitFromEnd);
    }
    EXPECT_EQ(backward, (QStringList{"C03", "", "C02", "C01"}));
}

TEST(SplitToken, EmptyDelimiterShowsMessageAndLeavesText) {
    // The message box is expected to carry the application name as its title, so it is set before
    // the call.
    QCoreApplication::setApplicationName(QStringLiteral("KP63370"));
    MessageCapture capture;
    QString text = QStringLiteral("a b");
    EXPECT_EQ(Split_Token(text, QString()), QString());
    EXPECT_EQ(text, QStringLiteral("a b"));
    // Must be an ASSERT, since the checks below index the first message.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, QStringLiteral("參考字串不可以空白！"));
    EXPECT_EQ(capture.messages()[0].title, QStringLiteral("KP63370"));
    EXPECT_EQ(capture.messages()[0].icon, MessageIcon::Critical);
}

}  // namespace

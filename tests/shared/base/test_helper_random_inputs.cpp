// Random inputs for every text, calendar and amount helper, from a fixed seed so that a failure
// repeats (KP_RANDOM_SEED picks another seed to explore). Bounded in count: part of every run.

#include "helper_inputs.h"

#include "shared/base/messages.h"
#include "tests/support/random_seed.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>

namespace {

// The inputs follow from the seed and from the order of the draws. Adding, removing or moving a
// draw changes the later inputs of the same seed, so a seed noted from a failure may then no
// longer repeat it.
class Inputs : public kp::test::RandomPicks {
public:
    using RandomPicks::RandomPicks;

    // Mostly the characters the helpers look at, with surrogates, halves of pairs and
    // anything else of the basic plane mixed in.
    QChar Character() {
        // The digit 0 is listed twice and so comes up twice as often as the others. The full-width
        // １ is there because it looks like a digit but must not be read as one.
        static constexpr std::array<char16_t, 24> kTelling = {
            u'0',  u'1', u'2',  u'3',  u'9',  u'/',  u' ',  u'.',  u'-', u'+', u',', u'\t',
            u'\n', u'0', u'中', u'元', u'零', u'萬', u'１', u'　', u'a', u'Y', u'e', u'\0'};
        // About six draws in eight come from the table. The surrogate case covers D800 to DFFF one
        // unit at a time, so halves without a partner are common.
        switch (Below(8)) {
            case 0:
                return QChar(static_cast<char16_t>(0xD800 + Below(0x800)));  // surrogate
            case 1:
                return QChar(static_cast<char16_t>(Below(0x10000)));
            default:
                return QChar(kTelling[Below(kTelling.size())]);
        }
    }

    QString Text(qsizetype length) {
        QString text;
        text.reserve(length);
        for (qsizetype i = 0; i < length; ++i) text.append(Character());
        return text;
    }

    // About one text in four may have up to 199 characters, the rest up to 13. Both limits allow
    // 0, so empty texts come up as well.
    QString Short_Text() { return Text(static_cast<qsizetype>(Below(Below(4) == 0 ? 200 : 14))); }

    // Doubles near the edges that matter: halves, 32-bit limits, 10^12, any bit pattern.
    double Number() {
        static constexpr std::array<double, 8> kEdges = {
            0.5, 2147483647.5, -2147483648.5, 999999999999.5, 1e12, 1e300, 0, -0.5};
        // The bit patterns of case 1 include infinities and NaN. Case 2 shifts a signed 64-bit
        // number right by 0 to 63 places, which spreads the sizes from the full range down to 0 or
        // -1. The default gives steps of one half from -500000 to 500000, so about half of its
        // values are ties for the rounding.
        switch (Below(4)) {
            case 0:
                return kEdges[Below(kEdges.size())];
            case 1:
                return std::bit_cast<double>(Next());
            case 2:
                return static_cast<double>(static_cast<std::int64_t>(Next()) >> Below(64));
            default:
                return static_cast<double>(static_cast<std::int64_t>(Below(2000001)) - 1000000) /
                       2.0;
        }
    }
};

// The callback notes a failure and returns, so the remaining properties are still checked. It
// prints lengths and not the text, which can be 100000 characters long.
void Expect_Sound(const QString& text, const QString& piece) {
    EXPECT_NO_THROW(kp::fuzz::Exercise_Text(text, piece, [&](const char* property) {
        ADD_FAILURE() << property << " (text of " << text.size() << " characters, piece of "
                      << piece.size() << ")";
    }));
}

TEST(HelperRandomInputs, ShortTexts) {
    const std::uint64_t seed = kp::test::Random_Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    Inputs inputs(seed);
    kp::MessageCapture capture;
    // Stops after the first failing input; otherwise one broken property could be reported
    // thousands of times.
    for (int i = 0; i < 4000 && !HasFailure(); ++i) {
        const QString text = inputs.Short_Text();
        // Pieces taken from the text itself find something far more often than random ones.
        const QString piece = inputs.Below(2) == 0 && !text.isEmpty()
                                  ? text.mid(static_cast<qsizetype>(inputs.Below(text.size())),
                                             static_cast<qsizetype>(1 + inputs.Below(3)))
                                  : inputs.Text(static_cast<qsizetype>(1 + inputs.Below(3)));
        Expect_Sound(text, piece);
    }
    // No input here may make a helper show a message. The pieces have at least one character, so
    // Split_Token is not called without a delimiter.
    EXPECT_TRUE(capture.messages().empty());
}

TEST(HelperRandomInputs, Numbers) {
    const std::uint64_t seed = kp::test::Random_Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    Inputs inputs(seed);
    for (int i = 0; i < 20000 && !HasFailure(); ++i) {
        const double value = inputs.Number();
        EXPECT_NO_THROW(kp::fuzz::Exercise_Number(value, [&](const char* property) {
            ADD_FAILURE() << property << " (value " << value << ")";
        }));
    }
}

TEST(HelperRandomInputs, TextsOf100000Characters) {
    const std::uint64_t seed = kp::test::Random_Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    Inputs inputs(seed);
    constexpr qsizetype kLong = 100000;
    const QString run_of_a(kLong, u'a');
    const QString almost_a = QString(kLong / 2, u'a') + u'b';  // worst case of a naive search
    const QString digits(kLong, u'9');
    const QString slashes_and_digits = QString(QStringLiteral("1/")).repeated(kLong / 2);
    // DC00 is the second half of a surrogate pair, so a run of it holds 100000 units and not one
    // complete pair.
    const QString surrogates = QString(QChar(0xDC00)).repeated(kLong);
    Expect_Sound(run_of_a, almost_a);
    // The mirror image of the call above: with the odd character in front, a search that compares
    // from the back does the most work before it fails.
    Expect_Sound(run_of_a, u'b' + QString(kLong / 2, u'a'));
    Expect_Sound(run_of_a, run_of_a);
    Expect_Sound(digits, QStringLiteral("9"));
    Expect_Sound(u'-' + digits, QStringLiteral("/"));
    Expect_Sound(QStringLiteral("0.") + digits, QStringLiteral("0"));
    Expect_Sound(slashes_and_digits, QStringLiteral("/"));
    Expect_Sound(surrogates, QString(QChar(0xDC00)));
    // The added x keeps the piece from being empty. It is not among the telling characters, so
    // these pieces are hardly ever found and the whole text is searched.
    for (int i = 0; i < 6; ++i) Expect_Sound(inputs.Text(kLong), inputs.Short_Text() + u'x');
}

TEST(HelperRandomInputs, TakingEveryTokenOfALongText) {
    const QString all = QString(QStringLiteral("ab,")).repeated(50000);
    QString text = all;
    int forward = 0;
    // The text ends in a comma, so the last "ab," gives "ab" and leaves nothing, and the loop ends
    // after exactly 50000 tokens. ASSERT leaves at the first wrong token.
    while (!text.isEmpty()) {
        ASSERT_EQ(kp::Split_Token(text, QStringLiteral(",")), QStringLiteral("ab"));
        ++forward;
    }
    EXPECT_EQ(forward, 50000);

    text = all;
    // Seen from the end, the first token is the empty one behind the final comma. Taking it leaves
    // a text that ends in "ab", so the loop below meets no empty token. Its last round finds no
    // comma and takes all that is left.
    EXPECT_EQ(kp::Split_Token(text, QStringLiteral(","), kp::kSplitFromEnd), QString());
    int backward = 0;
    while (!text.isEmpty()) {
        ASSERT_EQ(kp::Split_Token(text, QStringLiteral(","), kp::kSplitFromEnd),
                  QStringLiteral("ab"));
        ++backward;
    }
    EXPECT_EQ(backward, 50000);
}

}  // namespace

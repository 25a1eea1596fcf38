// Centimetres to twips and the margin checks, as plain functions (the dialog and fee-batch's
// --margins share them).

#include "notice/print/cm_to_twips.h"
#include "notice/print/margins_option.h"
#include "notice/print/page_margins.h"

#include <gtest/gtest.h>

namespace kp::notice {
namespace {

// Pins down how page margins typed in centimetres are cleaned up, range-checked, packed into a
// result and turned into twips. Margin_Text normalises typed text to two decimals, Check_Margins
// reports the first box out of range, and Accepted_Margins builds the result for accepted values.
// Margins_From_Option has to give the same refusals and texts from one comma-separated string. The
// tests share no state, so they can run in any order.
TEST(CmToTwips, RoundsToTheNearestTwip) {
    const std::pair<float, std::int32_t> cases[] = {{1.5f, 850},   {27.0f, 15307}, {2.0f, 1134},
                                                    {0.0f, 0},     {21.0f, 11906}, {0.01f, 6},
                                                    {12.0f, 6803}, {0.5f, 283},    {26.99f, 15301}};
    // One centimetre is 1440 / 2.54, about 566.93 twips. 0.01 cm is 5.67 and must give 6, and 21
    // cm is 11905.51 and must give 11906; truncating would fail both.
    for (const auto& [cm, twips] : cases) EXPECT_EQ(Cm_To_Twips(cm), twips) << cm;
}

TEST(CmToTwips, DialogMarginsBecomeTheEnginesTwips) {
    // 1.5, 2, 2 and 1.5 cm as the dialog writes them.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"1.50", 850}, {"2.00", 1134}, {"2.00", 1134}, {"1.50", 850}};
    for (const auto& [text, twips] : cases) {
        // Goes through text and toFloat, so the two-decimal form is shown to cost no twip.
        EXPECT_EQ(Cm_To_Twips(QString::fromLatin1(text).toFloat()), twips) << text;
    }
}

// Text with no leading number counts as zero, trailing units are dropped and spaces inside the
// number are skipped. "-0" loses its sign, and the half in 0.125 rounds up to 0.13.
TEST(MarginText, WritesTheLeadingNumberWithTwoDecimals) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.5", "1.50"},    {"12", "12.00"},   {"-1", "-1.00"}, {"abc", "0.00"},
        {"", "0.00"},       {"2.5cm", "2.50"}, {"-0", "0.00"},  {" 1 .2", "1.20"},
        {"27.01", "27.01"}, {"0.125", "0.13"}};
    for (const auto& [typed, shown] : cases) {
        EXPECT_EQ(Margin_Text(QString::fromUtf8(typed)), QString::fromUtf8(shown)) << typed;
    }
}

struct CheckCase {
    MarginTexts texts;
    const char* message;  // nullptr: accepted
    // Compared only when a message is expected; accepted cases just fill it in.
    MarginBox box;
};

class MarginChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(MarginChecks, RefuseTheFirstBoxOutOfRange) {
    const CheckCase& c = GetParam();
    const auto refusal = Check_Margins(c.texts);
    if (!c.message) {
        // The streamed refusal is evaluated only when the expectation fails, so an accepted case
        // doesn't dereference an empty value.
        EXPECT_FALSE(refusal) << refusal->message.toStdString();
        return;
    }
    // ASSERT leaves the test here, before the lines below dereference a missing refusal.
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
    EXPECT_EQ(refusal->box, c.box);
}

// Texts are in the order top, left, right, bottom. Both limits are inclusive: 0 to 27 for top and
// bottom, 0 to 21 for left and right. Default-constructed texts are accepted. A 1 with 320 zeros
// exceeds even a double, yet must still be refused by its sign, not read as zero.
INSTANTIATE_TEST_SUITE_P(
    Order, MarginChecks,
    ::testing::Values(CheckCase{{}, nullptr, MarginBox::Top},
                      CheckCase{{"27.00", "21.00", "21.00", "27.00"}, nullptr, MarginBox::Top},
                      CheckCase{{"27.01", "0.00", "0.00", "0.00"}, "上邊界過大", MarginBox::Top},
                      CheckCase{{"-0.01", "0.00", "0.00", "0.00"}, "上邊界過小", MarginBox::Top},
                      CheckCase{{"0.00", "21.01", "0.00", "0.00"}, "左邊界過大", MarginBox::Left},
                      CheckCase{{"0.00", "-1.00", "0.00", "0.00"}, "左邊界過小", MarginBox::Left},
                      CheckCase{{"0.00", "0.00", "22", "0.00"}, "右邊界過大", MarginBox::Right},
                      CheckCase{{"0.00", "0.00", "-3", "0.00"}, "右邊界過小", MarginBox::Right},
                      CheckCase{{"0.00", "0.00", "0.00", "28"}, "下邊界過大", MarginBox::Bottom},
                      CheckCase{{"0.00", "0.00", "0.00", "-2"}, "下邊界過小", MarginBox::Bottom},
                      // Several wrong: the first in check order wins.
                      CheckCase{{"0.00", "-1", "99", "-5"}, "左邊界過小", MarginBox::Left},
                      CheckCase{{"30", "-1", "0", "0"}, "上邊界過大", MarginBox::Top},
                      // Beyond the range of a number, as the box writes it on leaving.
                      CheckCase{{Margin_Text("1" + QString(320, u'0')), "0.00", "0.00", "0.00"},
                                "上邊界過大",
                                MarginBox::Top},
                      CheckCase{{"0.00", Margin_Text("-1" + QString(320, u'0')), "0.00", "0.00"},
                                "左邊界過小",
                                MarginBox::Left}));

TEST(AcceptedMargins, DefaultOrTheFourTexts) {
    // With the default flag set, the four texts are dropped and the remaining fields stay empty.
    EXPECT_EQ(Accepted_Margins(true, {"1.50", "2.00", "2.00", "1.50"}),
              (MarginResult{"OK", "DEFAULT", "", "", ""}));
    EXPECT_EQ(Accepted_Margins(false, {"1.50", "2.00", "2.00", "1.50"}),
              (MarginResult{"OK", "1.50", "2.00", "2.00", "1.50"}));
}

TEST(MarginsOption, TakesTheValuesAsTheDialogsBoxes) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.5,2,2,1.5", nullptr},     {"27,21,21,27", nullptr},
        {"0,0,0,0", nullptr},         {"27.01,0,0,0", "上邊界過大"},
        {"0,-1,0,0", "左邊界過小"},   {"0,0,21.5,0", "右邊界過大"},
        {"0,0,0,-0.5", "下邊界過小"}, {"1,2,3", "--margins 要寫成"},
        {"", "--margins 要寫成"},     {"1,2,3,4,5", "--margins 要寫成"}};
    for (const auto& [text, refusal] : cases) {
        const auto result = Margins_From_Option(QString::fromUtf8(text));
        if (!refusal) {
            EXPECT_TRUE(result) << text;
            continue;
        }
        ASSERT_FALSE(result) << text;
        // Only the start is compared, so the usage message may go on after this prefix.
        EXPECT_TRUE(result.error().message.startsWith(QString::fromUtf8(refusal))) << text;
    }
    // "2" comes back as "2.00", matching what the dialog's texts give in the test above.
    EXPECT_EQ(*Margins_From_Option("1.5,2,2,1.5"),
              (MarginResult{"OK", "1.50", "2.00", "2.00", "1.50"}));
}

}  // namespace
}  // namespace kp::notice

/*
 * Tests, mostly by table, how a number is read from text, rounded to a 32-bit amount, and written
 * with thousands commas or in capital Chinese numerals. Each table has its own row type, fixture
 * and PrintTo, so a failure shows the input and not its bytes. The helpers that round share one
 * rule, halves to the even neighbour. They differ in how they refuse a value: Round_Amount gives
 * an empty optional, Format_Amount gives "#NUM!" for infinities and NaN, and To_Chinese_Amount
 * gives an empty text.
 */
#include "shared/base/amounts.h"

#include "print_qstring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kp;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// std::nan is an ordinary function and not constexpr, so this constant cannot be declared like
// kInf.
const double kNaN = std::nan("");

struct ValueCase {
    QString text;
    double value;
};

void PrintTo(const ValueCase& c, std::ostream* out) { *out << Shown(c.text); }

class NumericValue : public testing::TestWithParam<ValueCase> {};

TEST_P(NumericValue, ReadsLeadingNumber) {
    EXPECT_EQ(Numeric_Value(GetParam().text), GetParam().value) << GetParam().text.toStdString();
}

// Blanks are dropped wherever they stand, so " - 1 2 . 5 " reads as -12.5. The number ends at the
// first character that cannot continue it: the comma in "1,500" leaves 1, the second point in
// "1.2.3" leaves 1.2, and a second sign before any digit leaves 0. Too many digits give an
// infinity rather than an error, while 100000 leading zeros do no harm.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumericValue,
    testing::Values(
        ValueCase{"113/", 113}, ValueCase{"/3", 0}, ValueCase{"", 0}, ValueCase{"abc", 0},
        ValueCase{"-12", -12}, ValueCase{"+7", 7}, ValueCase{" - 1 2 . 5 ", -12.5},
        ValueCase{"\t4\n2", 42}, ValueCase{"1.2.3", 1.2}, ValueCase{"1,500", 1},
        ValueCase{"1e3", 1}, ValueCase{".5", 0.5}, ValueCase{"5.", 5}, ValueCase{"-.25", -0.25},
        ValueCase{"--5", 0}, ValueCase{"+-5", 0}, ValueCase{"5-3", 5}, ValueCase{"-", 0},
        ValueCase{"0000123", 123}, ValueCase{"１２", 0}, ValueCase{"2147483648.5", 2147483648.5},
        ValueCase{"1" + QString(400, u'0'), kInf}, ValueCase{"-1" + QString(400, u'0'), -kInf},
        ValueCase{"0." + QString(400, u'0') + "1", 0}, ValueCase{QString(100000, u'0') + "7", 7}));

// The optional keeps "no amount" apart from the amount 0: 0.5 expects 0, and 1e300 expects
// nothing.
struct RoundCase {
    double value;
    std::optional<std::int32_t> amount;
};

void PrintTo(const RoundCase& c, std::ostream* out) { *out << c.value; }

class RoundAmount : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundAmount, RoundsHalvesToEvenAndRefusesOutOfRange) {
    EXPECT_EQ(Round_Amount(GetParam().value), GetParam().amount);
}

// The two ends differ because halves go to the even neighbour. 2147483647.5 goes up to 2147483648,
// one more than 32 bits hold, while -2147483648.5 goes to -2147483648, which still fits. That
// lowest value is written as -2147483647 - 1 because 2147483648 on its own is too large for a
// 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundAmount,
    testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2}, RoundCase{-3.5, -4},
                    RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{1.4999999, 1},
                    RoundCase{1500.5000001, 1501}, RoundCase{2147483647.0, 2147483647},
                    RoundCase{2147483647.4, 2147483647},
                    RoundCase{2147483647.5, std::nullopt},      // rounds to 2^31
                    RoundCase{-2147483648.5, -2147483647 - 1},  // rounds to -2^31, even
                    RoundCase{-2147483649.0, std::nullopt}, RoundCase{1e300, std::nullopt},
                    RoundCase{kInf, std::nullopt}, RoundCase{-kInf, std::nullopt},
                    RoundCase{kNaN, std::nullopt}));

TEST(AmountValue, TextsBecomeAmounts) {
    EXPECT_EQ(Amount_Value(QStringLiteral("1500.5")), 1500);
    EXPECT_EQ(Amount_Value(QStringLiteral("1501.5")), 1502);
    // A null text counts as the amount 0, not as a missing amount.
    EXPECT_EQ(Amount_Value(QString()), 0);
    EXPECT_EQ(Amount_Value(QStringLiteral("-2147483648")), -2147483647 - 1);
    // One past the largest amount must give no amount instead of wrapping round to a negative one.
    EXPECT_EQ(Amount_Value(QStringLiteral("2147483648")), std::nullopt);
}

struct FormatCase {
    double value;
    QString text;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.value; }

class FormatAmount : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatAmount, WritesThousandsPattern) {
    EXPECT_EQ(Format_Amount(GetParam().value), GetParam().text);
}

// Whatever rounds to zero is written as an empty text, so 0.5 and -0.4 look the same as 0. There
// is no 32-bit limit here, unlike in Round_Amount. The first of the two values around 2^64 is 2^64
// - 2048, the largest double below it, so the pair leaves no double untested between them.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatAmount,
    testing::Values(FormatCase{0, ""}, FormatCase{-0.0, ""}, FormatCase{0.5, ""},
                    FormatCase{-0.4, ""}, FormatCase{7, "7"}, FormatCase{999, "999"},
                    FormatCase{1000, "1,000"}, FormatCase{1500, "1,500"},
                    FormatCase{-1500, "-1,500"}, FormatCase{-999, "-999"},
                    FormatCase{1234567, "1,234,567"}, FormatCase{2.5, "2"}, FormatCase{3.5, "4"},
                    FormatCase{1500.5, "1,500"}, FormatCase{1501.5, "1,502"},
                    FormatCase{-1500.5, "-1,500"}, FormatCase{-2147483648.0, "-2,147,483,648"},
                    FormatCase{1e15, "1,000,000,000,000,000"},
                    // either side of 2^64, where the digits come another way
                    FormatCase{18446744073709549568.0, "18,446,744,073,709,549,568"},
                    FormatCase{18446744073709551616.0, "18,446,744,073,709,551,616"},
                    FormatCase{-1e20, "-100,000,000,000,000,000,000"}, FormatCase{kInf, "#NUM!"},
                    FormatCase{-kInf, "#NUM!"}, FormatCase{kNaN, "#NUM!"}));

struct ChineseCase {
    double amount;
    QString words;
};

// Without std::fixed the stream keeps six digits and would show both 999999999999.5 and 1e12 as
// 1e+12.
void PrintTo(const ChineseCase& c, std::ostream* out) { *out << std::fixed << c.amount; }

class ToChineseAmount : public testing::TestWithParam<ChineseCase> {};

TEST_P(ToChineseAmount, WritesCapitalNumerals) {
    EXPECT_EQ(To_Chinese_Amount(GetParam().amount), GetParam().words);
}

// A run of zeros between digits is written as one 零: 1005 has two and gives 壹仟零伍元. Digits are
// grouped by four, so 10050 is 1 and 0050, and the zeros that open the lower group also give one
// 零. Zeros at the end give none.
INSTANTIATE_TEST_SUITE_P(
    Examples, ToChineseAmount,
    testing::Values(ChineseCase{1005, "壹仟零伍元"}, ChineseCase{10050, "壹萬零伍拾元"},
                    ChineseCase{100000, "壹拾萬元"}, ChineseCase{10000000, "壹仟萬元"},
                    ChineseCase{100010000, "壹億零壹萬元"}, ChineseCase{100000000, "壹億萬元"},
                    ChineseCase{0, "零元"}, ChineseCase{1234.4, "壹仟貳佰參拾肆元"}));

// 1234.5 goes down to 1234 and 1235.5 up to 1236, both even. -0.4 rounds to zero and has words,
// whereas -0.6 in the table below rounds to -1 and has none. The last row is the largest amount
// with words; half a unit more rounds to 10^12 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Edges, ToChineseAmount,
    testing::Values(ChineseCase{10, "壹拾元"}, ChineseCase{101, "壹佰零壹元"},
                    ChineseCase{1000001, "壹佰萬零壹元"}, ChineseCase{110000, "壹拾壹萬元"},
                    ChineseCase{100000001, "壹億萬零壹元"},
                    ChineseCase{1234.5, "壹仟貳佰參拾肆元"},  // halves to even
                    ChineseCase{1235.5, "壹仟貳佰參拾陸元"}, ChineseCase{-0.4, "零元"},
                    ChineseCase{999999999999, "玖仟玖佰玖拾玖億玖仟玖佰玖拾玖萬玖仟玖佰玖拾玖元"}));

// Outside 0 … 999,999,999,999 there are no words, so a receipt cannot show a wrong amount.
INSTANTIATE_TEST_SUITE_P(OutOfRange, ToChineseAmount,
                         testing::Values(ChineseCase{-1, ""}, ChineseCase{-0.6, ""},
                                         ChineseCase{-1005, ""}, ChineseCase{1e12, ""},
                                         ChineseCase{999999999999.5, ""}, ChineseCase{1e300, ""},
                                         ChineseCase{kInf, ""}, ChineseCase{kNaN, ""}));

}  // namespace

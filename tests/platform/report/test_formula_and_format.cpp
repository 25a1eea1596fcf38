// Formula texts as the print run passes them, and field formats as the forms print them.

#include "platform/report/formula.h"
#include "platform/report/layout.h"

#include <gtest/gtest.h>

namespace kp::report {
namespace {

// Checks two text conversions of the report code: a name and value built into a formula text and
// parsed back, and a field value written under a number format. Both run as value-parameterised
// tests whose fixtures hold no state, so a new case is one more row in a table. Plain tests beside
// them cover blanks that are tolerated and texts that are refused.
struct RoundTrip {
    const char* name;
    const char* value;
    const char* text;
};

class FormulaRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(FormulaRoundTrip, BuildsAndParsesBack) {
    const RoundTrip& c = GetParam();
    const QString text = Formula_Text(c.name, QString::fromUtf8(c.value));
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    auto parsed = Parse_Formula(text);
    // Stops here on failure, because the lines below dereference the parsed result.
    ASSERT_TRUE(parsed) << parsed.error().message.toStdString();
    EXPECT_EQ(parsed->name, c.name);
    EXPECT_EQ(parsed->value, QString::fromUtf8(c.value));
}

// A quote inside the value is doubled, and the closing quote follows. The value 王's 家長' therefore
// ends in three quotes: two for its own last quote and one that closes the literal.
INSTANTIATE_TEST_SUITE_P(
    Values, FormulaRoundTrip,
    ::testing::Values(RoundTrip{"YYY", "113", "YYY='113'"}, RoundTrip{"Title", "", "Title=''"},
                      RoundTrip{"TITLE", "王's 家長'", "TITLE='王''s 家長'''"},
                      RoundTrip{"EMP_NAME", "a=b'+'c", "EMP_NAME='a=b''+''c'"},
                      RoundTrip{"Title", "{fn now()} & \"x\"", "Title='{fn now()} & \"x\"'"}));

TEST(Formula, BlanksAroundNameAndLiteralAreAllowed) {
    auto f = Parse_Formula("  MM = '03'  ");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name, "MM");
    EXPECT_EQ(f->value, "03");
}

// The last text fails because its doubled quote counts as part of the value, which leaves the
// literal unclosed.
TEST(Formula, MalformedTextsAreRefused) {
    for (const char* text :
         {"Title", "='x'", "Title=x", "Title='x", "Title='x' + 'y'", "Title='it''s"}) {
        auto f = Parse_Formula(QString::fromUtf8(text));
        EXPECT_FALSE(f) << text;
        // EXPECT_FALSE lets the loop go on, so the error is read only when there is one.
        if (!f) {
            EXPECT_TRUE(f.error().message.startsWith("公式")) << text;
        }
    }
}

struct FormatCase {
    QVariant value;
    NumberFormat format;
    const char* shown;
};

class FieldFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FieldFormat, WritesTheValueAsTheFormPrintsIt) {
    EXPECT_EQ(Format_Value(GetParam().value, GetParam().format),
              QString::fromUtf8(GetParam().shown));
}

// Zero is blank under Amount but 0 under AmountWithZero, while a null value is blank even there.
// Text keeps its leading zeros.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldFormat,
    ::testing::Values(FormatCase{QVariant(qlonglong(1234567)), NumberFormat::Amount, "1,234,567"},
                      FormatCase{QVariant(qlonglong(0)), NumberFormat::Amount, ""},
                      FormatCase{QVariant(qlonglong(0)), NumberFormat::AmountWithZero, "0"},
                      FormatCase{QVariant(qlonglong(-5000)), NumberFormat::Amount, "-5,000"},
                      FormatCase{QVariant(qlonglong(-100)), NumberFormat::Amount, "-100"},
                      FormatCase{QVariant(999), NumberFormat::AmountWithZero, "999"},
                      FormatCase{QVariant(2500.5), NumberFormat::Amount,
                                 "2,500"},  // halves to even
                      FormatCase{QVariant(QString("1200")), NumberFormat::Amount, "1,200"},
                      FormatCase{QVariant(QString("已繳")), NumberFormat::Amount, "已繳"},
                      FormatCase{QVariant(), NumberFormat::AmountWithZero, ""},
                      FormatCase{QVariant(QString("00012")), NumberFormat::Text, "00012"}));

}  // namespace
}  // namespace kp::report

// The sheet a tab-separated text import gives, and the formatting steps applied to it.

#include "platform/workbook/text_import.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

using namespace kp::workbook;

namespace {

// Number 0 and General alignment are what an imported text cell holds before any formatting step,
// so tests can compare whole cells with this.
Cell Text(const QString& t, NumberFormat f = NumberFormat::General) {
    return Cell{CellType::Text, t, 0, f, biff::HorizontalAlign::General};
}
Cell Number(double v, NumberFormat f = NumberFormat::General) {
    return Cell{CellType::Number, {}, v, f, biff::HorizontalAlign::General};
}

// field is UTF-8, read back with fromUtf8, because some cases hold Chinese or full-width digits.
struct FieldCase {
    const char* field;
    Cell cell;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of FieldCase.
// Without it, a failing case would be listed as the raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << '"' << c.field << '"'; }

class GeneralField : public testing::TestWithParam<FieldCase> {};

TEST_P(GeneralField, IsTypedAsTheImportTypesIt) {
    EXPECT_EQ(Import_General_Field(QString::fromUtf8(GetParam().field)), GetParam().cell)
        << GetParam().field;
}

// -0.0 == 0.0 holds for doubles, so the "-0" row of the table passes with either sign and only
// signbit tells them apart. The parameterised suite is registered as Fields/GeneralField, so this
// plain suite does not clash with it.
TEST(GeneralField, MinusZeroKeepsItsSign) {
    EXPECT_TRUE(std::signbit(Import_General_Field(QStringLiteral("-0")).number));
    EXPECT_TRUE(std::signbit(Import_General_Field(QStringLiteral("-0.0")).number));
    EXPECT_FALSE(std::signbit(Import_General_Field(QStringLiteral("0")).number));
}

// Commas count as grouping only where each later group has exactly three digits and no decimal
// part follows: "12,345,678" is a number, "1,50", "1,5000" and "1,500.5" stay text. "007" becomes
// 7, which is why codes need a text column. 9,007,199,254,740,993 is 2^53 + 1, which no double
// holds, so it becomes ...992.
INSTANTIATE_TEST_SUITE_P(
    Fields, GeneralField,
    testing::Values(
        FieldCase{"", Cell{}}, FieldCase{"1,500", Number(1500, NumberFormat::Thousands)},
        FieldCase{"-1,500", Number(-1500, NumberFormat::Thousands)},
        FieldCase{"12,345,678", Number(12345678, NumberFormat::Thousands)},
        FieldCase{" 1,500 ", Number(1500, NumberFormat::Thousands)},
        FieldCase{"1500", Number(1500)}, FieldCase{"007", Number(7)}, FieldCase{"+3", Number(3)},
        FieldCase{"1.5", Number(1.5)}, FieldCase{".5", Number(0.5)}, FieldCase{"12.", Number(12)},
        FieldCase{"-0", Number(0)}, FieldCase{"999,999", Number(999999, NumberFormat::Thousands)},
        // Fifteen digits are exact; beyond, the nearest double.
        FieldCase{"999,999,999,999,999", Number(999999999999999, NumberFormat::Thousands)},
        FieldCase{"1234567890123456789", Number(1234567890123456789.0)},
        FieldCase{"-9,007,199,254,740,993", Number(-9007199254740992.0, NumberFormat::Thousands)},
        FieldCase{"1,500.5", Text("1,500.5")}, FieldCase{"1,500,00", Text("1,500,00")},
        FieldCase{".", Text(".")}, FieldCase{"+-1", Text("+-1")}, FieldCase{"1.2.3", Text("1.2.3")},
        FieldCase{"１２３", Text("１２３")}, FieldCase{"1,50", Text("1,50")},
        FieldCase{"1,5000", Text("1,5000")}, FieldCase{",500", Text(",500")},
        FieldCase{"-", Text("-")}, FieldCase{"12a", Text("12a")},
        FieldCase{"113/03", Text("113/03")}, FieldCase{"=1+1", Text("=1+1")},
        FieldCase{"學費", Text("學費")}));

// Text columns are counted from 0 and hold for every row, the title and headings included. The
// same "00123" stands in columns 2 and 7: the first stays text, the second becomes 123.
TEST(ImportTabText, KeepsTextColumnsAndTypesTheRest) {
    const Sheet sheet = Import_Tab_Text(
        {QStringLiteral("113/03 班級費用明細查詢"),
         QStringLiteral("班級編號\t班級名稱\t學生編號\t學生姓名\t應收\t實收\t欠繳\t學費"),
         QStringLiteral("001\t大班\t00123\t王小明\t1,500\t\t-1,500\t00123\t")},
        {0, 1, 2, 3}, QStringLiteral("KP64480"));
    EXPECT_EQ(sheet.name, QStringLiteral("KP64480"));
    ASSERT_EQ(sheet.rows.size(), 3u);
    EXPECT_EQ(sheet.rows[0],
              (std::vector<Cell>{Text("113/03 班級費用明細查詢", NumberFormat::Text)}));
    EXPECT_EQ(sheet.rows[1][4], Text("應收"));
    // The two tabs after "1,500" enclose an empty field, which must yield an empty cell so that
    // -1,500 stays in column 6.
    EXPECT_EQ(
        sheet.rows[2],
        (std::vector<Cell>{Text("001", NumberFormat::Text), Text("大班", NumberFormat::Text),
                           Text("00123", NumberFormat::Text), Text("王小明", NumberFormat::Text),
                           Number(1500, NumberFormat::Thousands), Cell{},
                           Number(-1500, NumberFormat::Thousands), Number(123)}))
        << "the trailing tab adds no cell";
    EXPECT_EQ(sheet.Column_Count(), 8);
}

TEST(Formatting, MergeAndCentreCoversTheRangeAndFitIgnoresIt) {
    Sheet sheet = Import_Tab_Text(
        {QStringLiteral("一個很長很長很長的標題"), QStringLiteral("班級編號\t應收\t"),
         QStringLiteral("1\t-12,345\t"), QStringLiteral("\t\t")},
        {0}, QStringLiteral("S"));
    // A1_Range returns an optional, dereferenced unchecked here because the literal is a valid
    // range. The merge comes before the fit, since the fit can leave the title out only once it is
    // merged.
    Merge_And_Centre(sheet, *A1_Range(QStringLiteral("A1:C1")));
    Centre(sheet, *A1_Range(QStringLiteral("A2:B2")));
    Auto_Fit_Columns(sheet);

    ASSERT_EQ(sheet.merged.size(), 1u);
    EXPECT_EQ(sheet.merged[0].first_column, 0);
    EXPECT_EQ(sheet.merged[0].last_column, 2);
    ASSERT_EQ(sheet.rows[0].size(), 3u) << "the merged range's empty cells are formatted";
    for (const Cell& c : sheet.rows[0]) EXPECT_EQ(c.align, biff::HorizontalAlign::Centre);
    EXPECT_EQ(sheet.rows[0][1].type, CellType::Empty);
    for (const Cell& c : sheet.rows[1]) EXPECT_EQ(c.align, biff::HorizontalAlign::Centre);
    // Row 3 lies below both ranges and must keep the alignment it was imported with.
    EXPECT_EQ(sheet.rows[2][0].align, biff::HorizontalAlign::General);

    // 班級編號: four Chinese characters, eight bytes; -12,345 shown as such: seven; one to spare.
    // The title, merged over all three, counts for none; column C shows nothing.
    EXPECT_EQ(sheet.column_widths, (std::vector<std::uint16_t>{9 * 256, 8 * 256, 0}));
    EXPECT_EQ(Display_Text(sheet.rows[2][1]), QStringLiteral("-12,345"));
}

TEST(A1Range, ReadsReferencesWithinTheSheet) {
    // Rows and columns count from 0 and both ends are included. AA is 26 + 1 = 27, so index 26; IV
    // is 9 * 26 + 22 = 256, the last column, and IW is one too far. Corners given in reverse, as
    // in C5:A1, come back in ascending order.
    const struct {
        const char* reference;
        std::optional<std::array<int, 4>> range;  // first row, last row, first column, last column
    } cases[] = {
        {"A1:AA1", std::array{0, 0, 0, 26}},
        {"a2:h2", std::array{1, 1, 0, 7}},
        {"B3", std::array{2, 2, 1, 1}},
        {"IV65536", std::array{65535, 65535, 255, 255}},
        {"C5:A1", std::array{0, 4, 0, 2}},
        {"IW1", std::nullopt},
        {"A65537", std::nullopt},
        {"A0", std::nullopt},
        {"AAA1", std::nullopt},
        {"1A", std::nullopt},
        {"A", std::nullopt},
        {"", std::nullopt},
        {"A1:B2:C3", std::nullopt},
        {"A-1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto range = A1_Range(QString::fromLatin1(c.reference));
        // Once this holds, a range that was read also has an expected one, so both can be
        // dereferenced below.
        ASSERT_EQ(range.has_value(), c.range.has_value()) << c.reference;
        if (!range) continue;
        EXPECT_EQ((std::array<int, 4>{static_cast<int>(range->first_row),
                                      static_cast<int>(range->last_row), range->first_column,
                                      range->last_column}),
                  *c.range)
            << c.reference;
    }
}

}  // namespace

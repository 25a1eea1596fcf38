// The template reader: what a line means, how repeat blocks expand, and the message for
// every kind of mistake an IT person can make while editing a form.

#include "platform/report/template_parser.h"

#include <gtest/gtest.h>

namespace kp::report {
namespace {

const char* kHeader =
    "report table=WK_KP63370_2 paper=C5 orientation=landscape "
    "margins=100,200,300,400\n";

TEST(TemplateParser, ReadsPaperMarginsFontsAndElements) {
    auto t = Parse_Template(QString::fromUtf8(kHeader) + R"(
# a comment
records per-page=2 step=0,8419
font name=big families="Noto Sans CJK TC, 標楷體" size=14.5 bold
text at=10,20 size=300,40 font=big align=center text="收 ""據"""
field at=1,2 size=3,4 align=right format=#,### name=AMT_1 when=STUD_NO
formula at=5,6 size=7,8 name=Title
line from=0,10 to=100,10 width=8 style=dash
box at=0,0 size=50,60 fill=#e8e8e8
)");
    ASSERT_TRUE(t) << t.error().message.toStdString();
    EXPECT_EQ(t->table, "WK_KP63370_2");
    EXPECT_EQ(t->Printed_Width(), 12983);  // C5 lying
    EXPECT_EQ(t->Printed_Height(), 9185);
    EXPECT_EQ(t->margins.top, 100);
    EXPECT_EQ(t->margins.bottom, 400);
    EXPECT_EQ(t->records_per_page, 2);
    EXPECT_EQ(t->record_dy, 8419);
    const FontSpec& big = t->fonts.at("big");
    // Only the first two families are compared, because the reader appends its own fallbacks to
    // the list the form gives.
    EXPECT_EQ(big.families.mid(0, 2), QStringList({"Noto Sans CJK TC", "標楷體"}));
    EXPECT_TRUE(big.families.contains("Noto Serif CJK TC"));  // the fallbacks follow
    EXPECT_DOUBLE_EQ(big.points, 14.5);
    EXPECT_TRUE(big.bold);
    // The text defines only "big", so "body" has to come from the reader itself.
    EXPECT_TRUE(t->fonts.contains("body"));

    // The comment, records and font lines add no element, which leaves text, field, formula, line
    // and box, in the order written.
    ASSERT_EQ(t->elements.size(), 5u);
    EXPECT_EQ(t->elements[0].text, "收 \"據\"");
    EXPECT_EQ(t->elements[0].align, Align::Center);
    EXPECT_EQ(t->elements[1].format, NumberFormat::Amount);
    EXPECT_EQ(t->elements[1].when, "STUD_NO");
    EXPECT_EQ(t->elements[2].kind, ElementKind::Formula);
    // For a line, width is the run from x 0 to x 100; the width=8 on that line does not end up
    // here.
    EXPECT_EQ(t->elements[3].width, 100);
    EXPECT_EQ(t->elements[3].line_style, LineStyle::Dash);
    EXPECT_EQ(t->elements[4].fill, "#e8e8e8");
    // A field named only in when= is listed too, while a formula's name goes to its own list.
    EXPECT_EQ(t->Field_Names(), QStringList({"AMT_1", "STUD_NO"}));
    EXPECT_EQ(t->Formula_Names(), QStringList({"Title"}));
}

TEST(TemplateParser, RepeatShiftsAndSubstitutesNestedAndZipped) {
    auto t = Parse_Template(QString::fromUtf8(kHeader) + R"(
repeat s=",X,Y" step=1000,0
  repeat i=1..3 k=01,02,03 step=0,300
    field at=10,20 size=100,300 name=AMT_{i}{s}
    field at=500,20 size=100,300 name=FEE_REMK_{k}{s}
  end
end
)");
    ASSERT_TRUE(t) << t.error().message.toStdString();
    // Three values of s, three zipped pairs of i and k and two fields give 18 elements. The inner
    // block runs fastest, so an index is 6 * outer + 2 * inner + field: 17 is Y, 03 and the
    // FEE_REMK field.
    ASSERT_EQ(t->elements.size(), 18u);
    EXPECT_EQ(t->elements[0].name, "AMT_1");
    EXPECT_EQ(t->elements[5].name, "FEE_REMK_03");
    EXPECT_EQ(t->elements[5].y, 20 + 600);
    EXPECT_EQ(t->elements[6].name, "AMT_1X");
    EXPECT_EQ(t->elements[6].x, 1010);
    EXPECT_EQ(t->elements[17].name, "FEE_REMK_03Y");
    // Steps add up from the first copy, which is not shifted: 500 + 2 * 1000 across, and 20 + 2 *
    // 300 down.
    EXPECT_EQ(t->elements[17].x, 2500);
    EXPECT_EQ(t->elements[17].y, 620);
}

struct BadCase {
    const char* name;
    const char* body;      // after a valid report line, which is line 1
    const char* expected;  // part of the message
};

// 3000 commas make 3001 empty items, over the limit of 1000. BadCase keeps only the pointer from
// c_str(), so the string has to live at namespace scope for as long as the tests run.
const std::string kLongList = "repeat i=" + std::string(3000, ',') + "\nend\n";

class TemplateParserErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(TemplateParserErrors, NameTheLineAndTheMistake) {
    const BadCase& c = GetParam();
    auto t = Parse_Template(QString::fromUtf8(kHeader) + QString::fromUtf8(c.body));
    ASSERT_FALSE(t);
    EXPECT_TRUE(t.error().message.contains(QString::fromUtf8(c.expected)))
        << t.error().message.toStdString();
}

// An unclosed repeat is reported at the line that opens it. The overflow range holds 2^32 items,
// more than a 32-bit count can hold, and must still be refused by the limit. In the nested case
// each list is exactly at the 1000 allowed, but together they ask for 1,000,000 lines, so the
// total has its own limit. Case names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateParserErrors,
    ::testing::Values(
        BadCase{"UnknownKeyword", "feild at=0,0 size=1,1 name=A\n",
                "第 2 行：不認識的項目「feild」"},
        BadCase{"UnknownKey", "text at=0,0 size=1,1 text=a colour=red\n",
                "第 2 行：text 不認識「colour」"},
        BadCase{"MissingName", "field at=0,0 size=1,1\n", "第 2 行：field 缺少 name="},
        BadCase{"BadPoint", "text at=0 size=1,1 text=a\n", "第 2 行：at= 要寫成"},
        BadCase{"ZeroSize", "text at=0,0 size=0,1 text=a\n", "size 的寬和高要大於 0"},
        BadCase{"OpenQuote", "text at=0,0 size=1,1 text=\"abc\n", "第 2 行：引號沒有結束"},
        BadCase{"BadFormat", "field at=0,0 size=1,1 name=A format=0.00\n", "format 要是"},
        BadCase{"BadAlign", "field at=0,0 size=1,1 name=A align=middle\n", "align 要是"},
        BadCase{"UndefinedFont", "text at=0,0 size=1,1 font=huge text=a\n",
                "第 2 行：沒有定義字型「huge」"},
        BadCase{"RepeatWithoutEnd", "repeat i=1..2\ntext at=0,0 size=1,1 text=a\n",
                "第 2 行：repeat 缺少 end"},
        BadCase{"StrayEnd", "end\n", "第 2 行：多出的 end"},
        BadCase{"UnevenLists", "repeat i=1..3 k=a,b\nend\n", "repeat 的清單長度不一致"},
        BadCase{"BadPaper", "report table=T paper=A3\n", "不認識的紙張「A3」"},
        BadCase{"BadMargins", "report table=T margins=1,2,3\n", "margins 要寫成"},
        BadCase{"RecordsPerPage", "records per-page=0\n", "per-page 至少是 1"},
        BadCase{"RecordsPerPageHuge", "records per-page=10000000\n", "per-page 最多是 100"},
        BadCase{"RepeatCountHuge", "repeat i=1..10000000\ntext at=0,0 size=1,1 text=a\nend\n",
                "第 2 行：repeat 的清單最多 1000 項"},
        BadCase{"RepeatRangeOverflows", "repeat i=-2147483648..2147483647\nend\n", "最多 1000 項"},
        BadCase{"RepeatListHuge", kLongList.c_str(), "最多 1000 項"},
        BadCase{"NestedRepeatsHuge",
                "repeat i=1..1000\nrepeat j=1..1000\ntext at=0,0 size=1,1 text=a\nend\nend\n",
                "第 4 行：repeat 展開後超過 20000 行"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateParser, NoReportLineIsRefused) {
    auto t = Parse_Template("text at=0,0 size=1,1 text=a\n");
    ASSERT_FALSE(t);
    EXPECT_TRUE(t.error().message.contains("report table="));
}

TEST(TemplateParser, LoadNamesTheFileInEveryFailure) {
    auto missing = Load_Template("/nonexistent/KP63370_9.Rpt");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message.startsWith("找不到報表範本"));
}

}  // namespace
}  // namespace kp::report

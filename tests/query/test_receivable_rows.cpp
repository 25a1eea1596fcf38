// The parts of the receivable query that need no database: the checks, column letters,
// student rows, the forward pass of the amount matrix (also before the kinds are known) and the
// lines of the text file.

#include "amount_placer.h"
#include "amount_texts.h"
#include "query/engine/excel_columns.h"
#include "query/engine/receivable_query.h"
#include "query/engine/receivable_sql.h"
#include "query/engine/receivable_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>

#include "tests/shared/base/print_qstring.h"

using namespace kp::query;
using kp::test::AmountPlacer;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

TEST(GetExcelCol, GivesTheLettersOfTheSheetsColumns) {
    const struct {
        std::int16_t column;
        const char* letters;
    } cases[] = {{0, ""},    {1, "A"},    {26, "Z"}, {27, "AA"}, {52, "AZ"},
                 {53, "BA"}, {256, "IV"}, {257, ""}, {-1, ""},   {702, ""}};
    for (const auto& c : cases) EXPECT_EQ(Get_Excel_Col(c.column), U(c.letters)) << c.column;
}

TEST(CheckReceivableCriteria, NeedsCampusThenMonth) {
    const auto stop = [](const ReceivableCriteria& criteria) {
        const kp::Status checked = Check_Receivable_Criteria(criteria);
        if (checked) return QString();
        EXPECT_EQ(checked.error().code, kp::ErrorCode::BadInput);
        return checked.error().message;
    };
    EXPECT_EQ(stop({"", "113/03", "", ""}), U("請先輸入查詢條件！"));
    EXPECT_EQ(stop({"", "", "", ""}), U("請先輸入查詢條件！"));
    EXPECT_EQ(stop({"A", "", "C01", ""}), U("請先輸入月份！"));
    // A typed month is not validated here: it simply finds no data.
    EXPECT_TRUE(Check_Receivable_Criteria({"A", "abc", "", ""}).ok());
}

TEST(InList, QuotesEveryKey) {
    EXPECT_EQ(In_List(U("C01,C03")), U("('C01','C03')"));
    EXPECT_EQ(In_List(U(" C01 ")), U("('C01')"));
    EXPECT_EQ(In_List(U("a'b")), U("('a''b')"));
}

TEST(StudentRow, OutstandingIsReceivedMinusReceivable) {
    const struct {
        kp::platform::FieldValue receivable, received;
        const char *shown_receivable, *shown_received, *outstanding;
    } cases[] = {
        {U("1500"), U("1500"), "1,500", "1,500", ""},
        {U("1500"), U("0"), "1,500", "", "-1,500"},
        {U("1500"), std::nullopt, "1,500", "", "-1,500"},
        {U("1000"), U("1200"), "1,000", "1,200", "200"},
        {std::nullopt, std::nullopt, "", "", ""},
        {U("1234567.5"), U("0.5"), "1,234,568", "", "-1,234,567"},
    };
    for (const auto& c : cases) {
        const StudentRow row = Student_Row(
            {U(" C01 "), std::nullopt, U("0001"), U("王小明"), c.receivable, c.received});
        EXPECT_EQ(kp::test::Shown(row), (kp::test::ShownRow{U("C01"), U(""), U("0001"), U("王小明"),
                                                            U(c.shown_receivable),
                                                            U(c.shown_received), U(c.outstanding)}))
            << c.shown_receivable << " " << c.shown_received;
    }
}

// Student rows for a compact list: a class whose name changes between two students of the
// same class number, a class coming back after another, empty texts and line breaks in them.
std::vector<StudentRow> Varied_Students() {
    return {
        {{U("C01"), U("大班"), U("0001"), U("王小明")}, 1500, 0},
        {{U("C01"), U("大班甲"), U("0002"), U("李小華")}, 100, 100},
        {{U("C01"), U("大班"), U("0003"), U("")}, 0, 0},
        {{U("C02"), U("大班"), U(""), U("陳")}, 0.5, -3},
        {{U("C01"), U("大班"), U("0004"), U("林\r\n美")}, 1e20, 0},
        {{U(""), U(""), U(""), U("")}, 0, 0},
        {{U("C03"), U("小班"), U("00123456789"), QString(300, QChar(u'歐'))}, 2, 1},
    };
}

StudentList List_Of(const std::vector<StudentRow>& rows) {
    StudentList list;
    for (const StudentRow& row : rows) list.Add(row);
    return list;
}

TEST(StudentList, GivesBackEveryRowAsAdded) {
    const std::vector<StudentRow> rows = Varied_Students();
    const StudentList list = List_Of(rows);
    ASSERT_EQ(list.Count(), rows.size());
    for (std::size_t n = 0; n < rows.size(); ++n) {
        EXPECT_EQ(kp::test::Shown(list.Row(n)), kp::test::Shown(rows[n])) << n;
        for (int c = kClassNo; c < kReceivable; ++c)
            EXPECT_EQ(list.Text(n, c).toString(), rows[n].texts[c]) << n << ", " << c;
        for (int c = kReceivable; c < kStudentColumns; ++c)
            EXPECT_EQ(list.Amount(n, c), rows[n].Amount(c)) << n << ", " << c;
    }
}

// Texts replaced in place come back as made, whether they get shorter, longer or empty, each
// row its own way.
TEST(StudentList, ReplacesTextsInPlace) {
    const std::vector<StudentRow> rows = Varied_Students();
    const struct {
        const char* way;
        std::function<QString(QString)> by;
    } cases[] = {
        {"as they are", [](QString text) { return text; }},
        {"shorter", [](QString text) { return text.chopped(std::min<qsizetype>(1, text.size())); }},
        {"longer", [](QString text) { return text + U("甲乙") + text; }},
        {"empty", [](QString) { return QString(); }},
        {"by length", [](QString text) { return text.size() % 2 ? text + U("丙") : text.left(1); }},
    };
    for (const auto& c : cases) {
        StudentList list = List_Of(rows);
        list.Replace_Texts(c.by);
        ASSERT_EQ(list.Count(), rows.size()) << c.way;
        for (std::size_t n = 0; n < rows.size(); ++n) {
            StudentRow made = rows[n];
            for (QString& text : made.texts) text = c.by(text);
            EXPECT_EQ(kp::test::Shown(list.Row(n)), kp::test::Shown(made)) << c.way << ": " << n;
        }
    }
}

TEST(AmountPlacer, PlacesInOneForwardPass) {
    ReceivableTable table;
    for (const char* key : {"C01/1", "C01/2", "C02/1", "C02/3"}) {
        const QStringList parts = U(key).split(QLatin1Char('/'));
        table.students.Add({{parts[0], {}, parts[1], {}}});
    }
    table.kinds = {{U("01"), U("學費")}, {U("02"), U("雜費")}};
    AmountPlacer placer(table);
    for (const AmountRow& row : std::vector<AmountRow>{
             {u"C01", u"1", u"01", 100},
             {u"C01", u"1", u"02", 200},
             {u"C01", u"1", u"02", 250},  // a later row for a cell replaces it
             {u"C01", u"5", u"01", 999},  // no such student: dropped
             {u"C01", u"2", u"09", 999},  // no such kind: dropped
             {u"C02", u"3", u"01", 300},
             {u"C02", u"1", u"01", 999},  // behind the search start: dropped
             {u"C02", u"3", u"02", 0},
         })
        placer.Place(row);
    EXPECT_EQ(kp::test::Amount_Texts(table.amounts),
              (kp::test::AmountTexts{
                  {U("100"), U("250")}, {U(""), U("")}, {U(""), U("")}, {U("300"), U("")}}));
}

// Placed before the kinds are known, the rows give the matrix that AmountPlacer makes of them
// once they are: codes coming in another order than the kinds', a code without a kind, two
// kinds of one code (the first takes its amounts), a kind without rows, amounts kept apart.
TEST(CodeAmounts, GiveWhatThePlacerGivesOnceTheKindsAreKnown) {
    ReceivableTable table;
    for (const char* key : {"C01/1", "C01/2", "C02/1", "C02/3"}) {
        const QStringList parts = U(key).split(QLatin1Char('/'));
        table.students.Add({{parts[0], {}, parts[1], {}}});
    }
    const std::vector<AmountRow> rows{
        {u"C01", u"1", u"02", 200},   {u"C01", u"1", u"01", 100},  {u"C01", u"1", u"09", 999},
        {u"C01", u"1", u"02", 250},   {u"C01", u"5", u"01", 999},  {u"C01", u"2", u"03", 0.5},
        {u"C01", u"2", u"01", -3e10}, {u"C02", u"3", u"01", 300},  {u"C02", u"1", u"01", 999},
        {u"C02", u"3", u"02", 1e300}, {u"C02", u"3", u"03", 1500},
    };
    const std::vector<std::vector<FeeKind>> kind_lists{
        {{U("01"), U("學費")}, {U("02"), U("雜費")}, {U("03"), U("午餐費")}},
        {{U("03"), U("午餐費")}, {U("01"), U("學費")}},
        {{U("01"), U("學費")}, {U("04"), U("交通費")}, {U("01"), U("學費")}, {U("02"), U("")}},
        {{U("09"), U("其他")}},
    };
    for (const std::vector<FeeKind>& kinds : kind_lists) {
        ReceivableTable placed{table.students, kinds, {}};
        AmountPlacer placer(placed);
        ReceivableTable by_code{table.students, kinds, {}};
        CodeAmounts amounts(by_code.students);
        for (const AmountRow& row : rows) {
            placer.Place(row);
            amounts.Place(row);
        }
        std::move(amounts).Put_Under_Kinds(by_code);
        EXPECT_EQ(kp::test::Amount_Texts(by_code.amounts), kp::test::Amount_Texts(placed.amounts))
            << kinds.size() << " kinds";
        for (std::size_t n = 0; n < table.students.Count(); ++n)
            for (std::size_t m = 0; m < kinds.size(); ++m)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(by_code.amounts.At(n, m)),
                          std::bit_cast<std::uint64_t>(placed.amounts.At(n, m)))
                    << n << ", " << m;
    }
}

// Amounts of 32 bits and the others kept apart come back as they were set, also when a cell
// is set again the other way.
TEST(AmountMatrix, GivesBackEveryAmountAsSet) {
    const double amounts[] = {0,
                              -0.0,
                              1500,
                              -1500,
                              2147483647,
                              -2147483647,
                              -2147483648.0,
                              2147483648.0,
                              0.5,
                              1e20,
                              -1e300,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    const std::size_t count = std::size(amounts);
    AmountMatrix matrix;
    matrix.Assign(2, count);
    for (std::size_t m = 0; m < count; ++m) {
        matrix.Set(0, m, amounts[m]);
        matrix.Set(1, m, amounts[count - 1 - m]);
        matrix.Set(1, m, amounts[m]);
    }
    for (std::size_t n = 0; n < 2; ++n)
        for (std::size_t m = 0; m < count; ++m) {
            const double back = matrix.At(n, m);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(amounts[m]))
                << n << ": " << amounts[m] << " came back as " << back;
        }
}

TEST(ReceivableTextLines, EndDataLinesWithATab) {
    ReceivableTable table;
    table.students.Add({{U("C01"), U("大班"), U("0001"), U("王小明")}, 1500, 0});
    table.kinds = {{U("01"), U("學費")}, {U("02"), U("")}};
    table.amounts.Assign(1, 2);
    table.amounts.Set(0, 0, 1500);
    EXPECT_EQ(Receivable_Text_Lines(table, U("113/03")),
              (QStringList{U("113/03 班級費用明細查詢"),
                           U("班級編號\t班級名稱\t學生編號\t學生姓名\t應收\t實收\t欠繳\t學費\t"),
                           U("C01\t大班\t0001\t王小明\t1,500\t\t-1,500\t1,500\t\t")}));
}

// Mended: a line break in a name ended the student's line in the middle, so the spreadsheet
// showed his amounts on a line of their own, under the wrong headings.
TEST(ReceivableTextLines, KeepEachStudentOnOneLineOfItsColumns) {
    ReceivableTable table;
    table.students =
        kp::test::Student_List({{{U("C01"), U("大班\t甲"), U("0001"), U("林\r\n小華")}, 6500, 6500},
                                {{U("C01"), U("大班"), U("0002"), U("王\n小明\r")}, 100, 0}});
    table.kinds = {{U("01"), U("學\r\n費")}};
    table.amounts.Assign(2, 1);
    table.amounts.Set(0, 0, 6500);
    table.amounts.Set(1, 0, 100);
    EXPECT_EQ(Receivable_Text_Lines(table, U("115/12")),
              (QStringList{U("115/12 班級費用明細查詢"),
                           U("班級編號\t班級名稱\t學生編號\t學生姓名\t應收\t實收\t欠繳\t學費"),
                           U("C01\t大班 甲\t0001\t林小華\t6,500\t6,500\t\t6,500\t"),
                           U("C01\t大班\t0002\t王 小明 \t100\t\t-100\t100\t")}));
}

}  // namespace

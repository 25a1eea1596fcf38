// The receivable query on fixture databases over ODBC (SQLite and PostgreSQL), directly and
// through the data service: student rows, fee kinds and the amount matrix for the criteria.

#include "amount_placer.h"
#include "amount_texts.h"
#include "query/engine/receivable_query.h"
#include "query/engine/receivable_sql.h"
#include "receivable_fixture.h"
#include "shared/data/gateway.h"

#include <gtest/gtest.h>

#include "tests/shared/base/print_qstring.h"

using namespace kp;
using namespace kp::query;
using kp::test::AmountPlacer;
using kp::test::Backend;
using kp::test::TestProgram;

namespace {

class ReceivableQuery : public testing::TestWithParam<Backend> {
protected:
    // False (the test is skipped) when the backend is not there: no PostgreSQL server.
    [[nodiscard]] bool Start(const QString& rows) {
        auto program = TestProgram::Start(GetParam(), rows, test::Query_Program());
        if (!program) {
            [&] { GTEST_SKIP() << program.error().message.toStdString(); }();
            return false;
        }
        program_ = std::move(program).value();
        return true;
    }
    ReceivableTable Query(const QString& classes = {}, const QString& kinds = {},
                          const QString& month = QStringLiteral("113/03")) {
        auto table = Query_Receivables({Context().Branch, month, classes, kinds});
        EXPECT_TRUE(table.ok()) << (table ? "" : table.error().message.toStdString());
        return table ? std::move(table).value() : ReceivableTable{};
    }
    std::unique_ptr<TestProgram> program_;
};

test::ShownRow Row(const char* class_no, const char* class_name, const char* stud_no,
                   const char* name, const char* receivable, const char* received,
                   const char* outstanding) {
    return {QString::fromUtf8(class_no),   QString::fromUtf8(class_name),
            QString::fromUtf8(stud_no),    QString::fromUtf8(name),
            QString::fromUtf8(receivable), QString::fromUtf8(received),
            QString::fromUtf8(outstanding)};
}

using Amounts = test::AmountTexts;

TEST_P(ReceivableQuery, ListsEveryStudentWithAmountsByKind) {
    if (!Start(test::Receivable_Rows())) return;
    const ReceivableTable t = Query();
    // Paid in full leaves the outstanding cell empty; what is owed shows negative. A student
    // in two classes has a row in each.
    EXPECT_EQ(test::Shown(t.students),
              (std::vector<test::ShownRow>{
                  Row("C01", "大班", "0001", "王小明", "3,000", "3,000", ""),
                  Row("C01", "大班", "0002", "李小華", "1,500", "", "-1,500"),
                  Row("C01", "大班", "0004", "林美", "800", "800", ""),
                  Row("C02", "小班", "0003", "陳大同", "2,000", "500", "-1,500"),
                  Row("C02", "小班", "0004", "林美", "700", "", "-700"),
              }));
    // Kind 09 has no KPC05 row of the campus: not listed, and its amount is dropped.
    EXPECT_EQ(t.kinds, (std::vector<FeeKind>{{QStringLiteral("01"), QStringLiteral("學費")},
                                             {QStringLiteral("02"), QStringLiteral("雜費")},
                                             {QStringLiteral("03"), QStringLiteral("餐費")}}));
    // Two kinds of one student in one class share the row. 0003's item in C01 has no row
    // and is dropped; the rows after it are still placed.
    EXPECT_EQ(test::Amount_Texts(t.amounts), (Amounts{{"2,000", "1,000", ""},
                                                      {"1,500", "", ""},
                                                      {"", "", "800"},
                                                      {"2,000", "", ""},
                                                      {"", "", ""}}));
}

TEST_P(ReceivableQuery, NarrowsByClassesAndFeeKinds) {
    if (!Start(test::Receivable_Rows())) return;
    // Classes without fee kinds: every kind of those classes gets a column.
    ReceivableTable t = Query(QStringLiteral("C02"));
    ASSERT_EQ(t.students.Count(), 2u);
    EXPECT_EQ(t.students.Row(0).texts[kStudNo], QStringLiteral("0003"));
    EXPECT_EQ(t.kinds, (std::vector<FeeKind>{{QStringLiteral("01"), QStringLiteral("學費")}}));
    EXPECT_EQ(test::Amount_Texts(t.amounts), (Amounts{{"2,000"}, {""}}));

    // Fee kinds keep only the students with an item of one of them.
    t = Query({}, QStringLiteral("02,03"));
    ASSERT_EQ(t.students.Count(), 2u);
    EXPECT_EQ(t.students.Row(0).texts[kStudNo], QStringLiteral("0001"));
    EXPECT_EQ(t.students.Row(1).texts[kStudNo], QStringLiteral("0004"));
    EXPECT_EQ(t.kinds.size(), 2u);
    EXPECT_EQ(test::Amount_Texts(t.amounts), (Amounts{{"1,000", ""}, {"", "800"}}));

    t = Query(QStringLiteral("C01,C02"), QStringLiteral("01"));
    EXPECT_EQ(t.students.Count(), 3u);
    EXPECT_EQ(test::Amount_Texts(t.amounts), (Amounts{{"2,000"}, {"1,500"}, {"2,000"}}));
}

TEST_P(ReceivableQuery, FindsNothingForOtherMonthsAndForeignCriteria) {
    if (!Start(test::Receivable_Rows())) return;
    for (const QString& month : {QStringLiteral("113/04"), QStringLiteral("abc"),
                                 QStringLiteral("113/3"), QStringLiteral("1")})
        EXPECT_EQ(Query({}, {}, month).students.Count(), 0u) << month.toStdString();
    EXPECT_EQ(Query({}, {}, QStringLiteral("113/02")).students.Count(), 1u);
    // A criterion is a value, never SQL: quotes in it match nothing and break nothing.
    EXPECT_EQ(Query(QStringLiteral("C01') OR ('1'='1")).students.Count(), 0u);
    EXPECT_EQ(Query({}, QStringLiteral("01' OR '1'='1")).students.Count(), 0u);
    // A kind that no student of the classes has in the month finds no student.
    EXPECT_EQ(Query(QStringLiteral("C02"), QStringLiteral("02")).students.Count(), 0u);
}

// The amount rows are streamed into the matrix; walking the held result of the same query
// must give the same matrix: Null amounts, rows of students not in the list (before the first
// class, between and after the listed ones) and a student in two classes.
TEST_P(ReceivableQuery, StreamedAmountsEqualHeldOnes) {
    const QString extra = QStringLiteral(
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C00', '0001', '202403', '01', 111);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C01', '0002', '202403', '02', NULL);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C01', '0004', '202403', '01', NULL);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C02', '0000', '202403', '01', 222);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C02', '0004', '202403', '02', -2500);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C09', '0001', '202403', '01', 333);");
    if (!Start(test::Receivable_Rows() + extra)) return;
    const ReceivableTable streamed = Query();

    ReceivableTable held{streamed.students, streamed.kinds, {}};
    AmountPlacer placer(held);
    QString sql = Amount_Query_Sql({Context().Branch, QStringLiteral("113/03"), {}, {}});
    ASSERT_TRUE(Open_Query(sql).ok());
    for (platform::ResultSet& rows = Query_Result(); !rows.Eof(); rows.MoveNext())
        placer.Place(
            Amount_Row(platform::Row{rows.Field(0), rows.Field(1), rows.Field(2), rows.Field(3)}));
    Close_Query();

    EXPECT_EQ(test::Amount_Texts(streamed.amounts), test::Amount_Texts(held.amounts));
    EXPECT_EQ(test::Amount_Texts(streamed.amounts), (Amounts{{"2,000", "1,000", ""},
                                                             {"1,500", "", ""},
                                                             {"", "", "800"},
                                                             {"2,000", "", ""},
                                                             {"", "-2,500", ""}}));
}

TEST_P(ReceivableQuery, ReportsAFailingQuery) {
    if (!Start(QString())) return;
    ASSERT_TRUE(program_->Database().Execute(QStringLiteral("DROP TABLE KPT08")).ok());
    const auto table =
        Query_Receivables({Context().Branch, QStringLiteral("113/03"), {}, QStringLiteral("01")});
    EXPECT_FALSE(table.ok());
    EXPECT_EQ(Query_Result().RecordCount(), 0) << "the shared result set is released";
}

INSTANTIATE_TEST_SUITE_P(Backends, ReceivableQuery, test::All_Backends_And_Remote(),
                         test::Backend_Name);

}  // namespace

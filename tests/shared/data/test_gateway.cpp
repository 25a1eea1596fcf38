/*
 * Tests the data gateway from its plain text helpers up to queries on each backend, the remote one
 * included. The first tests need no database: they check quoting, trimming, joining and what
 * happens without a connection. The rest load a small fixed set of rows and go through the
 * process-wide query result and context, which makes the release of that shared state as much a
 * subject as the values returned. Several expected values depend on the order and the Nulls of
 * those rows.
 */
#include "shared/data/gateway.h"
#include "shared/data/program_context.h"
#include "tests/support/test_program.h"

#include <gtest/gtest.h>

using namespace kp;
using kp::test::Backend;
using kp::test::TestProgram;

namespace {

// The blanks around the value go first, then each inner apostrophe is doubled, then the whole is
// enclosed. Two apostrophes thus become 2 × 2 + 2 = 6, and a value of blanks alone becomes an
// empty literal. A tab inside the value is kept.
TEST(SqlValue, QuotesTrimmedTextWithApostrophesDoubled) {
    struct Case {
        const char* value;
        const char* literal;
    };
    for (const Case& c :
         {Case{"O'Brien ", "'O''Brien'"}, Case{"", "''"}, Case{"   ", "''"},
          Case{" 王小明", "'王小明'"}, Case{"''", "''''''"},
          Case{"a' OR '1'='1", "'a'' OR ''1''=''1'"}, Case{" 'a\tb' ", "'''a\tb'''"}}) {
        EXPECT_EQ(Sql_Value(QString::fromUtf8(c.value)).toStdString(), c.literal) << c.value;
    }
}

TEST(NzTrim, TrimsBlanksAndGivesEmptyTextForNull) {
    EXPECT_EQ(Nz_Trim(QStringLiteral("  班級 ")), QStringLiteral("班級"));
    EXPECT_EQ(Nz_Trim(std::nullopt), QString());
    EXPECT_EQ(Nz_Trim(QString()), QString());
}

TEST(JoinTokens, RejoinsThePiecesAndCountsThem) {
    struct Case {
        const char* text;
        const char* separator;
        const char* joined;
        int count;
    };
    // The count is of separators replaced, not of pieces: "A;B;C" gives 2. An empty piece in the
    // middle is kept, so "A;;B" also gives 2, but a separator at the very end is dropped and not
    // counted, so "A;B;" gives 1. An empty separator changes nothing and gives 0.
    for (const Case& c :
         {Case{"A;B;C", ";", "A,B,C", 2}, Case{"A", ";", "A", 0}, Case{"A;;B", ";", "A,,B", 2},
          Case{"A;B;", ";", "A,B", 1}, Case{"A||B", "||", "A,B", 1}, Case{"", ";", "", 0},
          Case{"A;B", "", "A;B", 0}}) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Join_Tokens(text, QString::fromUtf8(c.separator), QStringLiteral(",")), c.count)
            << c.text;
        EXPECT_EQ(text.toStdString(), c.joined) << c.text;
    }
}

// Without the fourth argument the joined text replaces the input; with it the input must stay as
// it was.
TEST(JoinTokens, WritesIntoTheResultAndLeavesTheTextWhenGiven) {
    QString text = QStringLiteral("A;B");
    QString result;
    EXPECT_EQ(Join_Tokens(text, QStringLiteral(";"), QStringLiteral(","), &result), 1);
    EXPECT_EQ(text, QStringLiteral("A;B"));
    EXPECT_EQ(result, QStringLiteral("A,B"));
}

TEST(GetFieldValue, PromptsForMissingTableOrFieldsWithoutAQuery) {
    Reset_Context();  // no connection: a query would fail
    const QString tail = QStringLiteral("，\r\n(可以用分號';'隔開)！");
    // The prompt comes back as an ordinary value, not as an error, so success alone does not tell
    // a caller that it holds data.
    EXPECT_EQ(*Get_Field_Value(QString(), QString()),
              QStringLiteral("請輸入欲查詢的資料表單(Table)、欄位(Field)") + tail);
    EXPECT_EQ(*Get_Field_Value(QStringLiteral("A"), QString()),
              QStringLiteral("請輸入欲查詢的資料表單(Table)") + tail);
    EXPECT_EQ(*Get_Field_Value(QString(), QStringLiteral("KPM01")),
              QStringLiteral("請輸入欲查詢的欄位(Field)") + tail);
}

TEST(OpenQuery, FailsWithoutAConnection) {
    Reset_Context();
    QString sql = QStringLiteral("select 1");
    EXPECT_FALSE(Open_Query(sql));
    EXPECT_EQ(Query_Result().RecordCount(), 0);
}

// The tests below count on these rows: three students with Nulls in different columns, one name
// with an apostrophe (doubled here for SQL), and three payments whose latest by date has a Null
// amount. Changing a row or a date changes the expected sums, joins and last values.
const char* const kRows =
    "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI, NAME_ENG, CONT_TEL_H_1, STATUS_CODE)"
    " VALUES ('A', 'A00001', '王小明', 'Ming', '02-1234', '1');"
    "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI, NAME_ENG, CONT_TEL_H_1, STATUS_CODE)"
    " VALUES ('A', 'A00002', '林''美', NULL, '02-5678', '1');"
    "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI, NAME_ENG, CONT_TEL_H_1, STATUS_CODE)"
    " VALUES ('B', 'B00001', NULL, 'Amy', NULL, '2');"
    "INSERT INTO KPT09 (BRANCH, STUD_NO, CLASS_NO, FEE_WAY, FEE_YM, PAY_AMT, PAY_DATE)"
    " VALUES ('A', 'A00001', 'C1', '2', '202403', 1000, '20240305');"
    "INSERT INTO KPT09 (BRANCH, STUD_NO, CLASS_NO, FEE_WAY, FEE_YM, PAY_AMT, PAY_DATE)"
    " VALUES ('A', 'A00001', 'C1', '2', '202403', 500, '20240320');"
    "INSERT INTO KPT09 (BRANCH, STUD_NO, CLASS_NO, FEE_WAY, FEE_YM, PAY_AMT, PAY_DATE)"
    " VALUES ('A', 'A00001', 'C1', '2', '202403', NULL, '20240325');";

// Each test starts a program of its own on the backend given as parameter and owns it until the
// fixture is destroyed.
class GatewayTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        auto program = TestProgram::Start(GetParam(), kRows);
        // A backend that cannot be started skips the test instead of failing it. The macro returns
        // from SetUp, so the value below is taken only on success.
        if (!program) GTEST_SKIP() << program.error().message.toStdString();
        program_ = std::move(program).value();
    }
    std::unique_ptr<TestProgram> program_;
};

TEST_P(GatewayTest, OpenQueryFillsTheSharedResultAndCloseQueryReleasesIt) {
    QString sql =
        QStringLiteral("select STUD_NO, NAME_CHI from KPM01 where BRANCH='A' order by STUD_NO");
    ASSERT_TRUE(Open_Query(sql));
    // A reference to the shared result, not a copy: it shows whatever the latest query left there.
    platform::ResultSet& rows = Query_Result();
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(Nz_Trim(rows.Field(0)), QStringLiteral("A00001"));
    EXPECT_EQ(Nz_Trim(rows.Field(1)), QStringLiteral("王小明"));
    rows.MoveNext();
    EXPECT_EQ(Nz_Trim(rows.Field(1)), QStringLiteral("林'美"));
    Close_Query();
    // The result can still be asked after closing; it then reports no rows and stands at its end.
    EXPECT_EQ(Query_Result().RecordCount(), 0);
    EXPECT_TRUE(Query_Result().Eof());
}

TEST_P(GatewayTest, AFailingQueryLeavesTheResultEmpty) {
    QString sql = QStringLiteral("select STUD_NO from KPM01");
    // The good query comes first so that the shared result holds rows; otherwise the zero count
    // after the failure would prove nothing.
    ASSERT_TRUE(Open_Query(sql));
    QString bad = QStringLiteral("select NO_SUCH from KPM01");
    const Status status = Open_Query(bad);
    ASSERT_FALSE(status);
    EXPECT_FALSE(status.error().message.isEmpty());
    EXPECT_EQ(Query_Result().RecordCount(), 0);
}

// Nor does it keep the remote objects: the caller of a failed open has nothing to close.
TEST_P(GatewayTest, AFailedOpenLeavesNothingOpen) {
    QString bad = QStringLiteral("select NO_SUCH from KPM01");
    EXPECT_FALSE(Open_Query(bad));
    // The column count is the stricter check: an open query that found no rows has a record count
    // of zero too, but still has its columns.
    EXPECT_EQ(Query_Result().FieldCount(), 0);
    EXPECT_FALSE(Context().Remote_Service);
    bad = QStringLiteral("select NO_SUCH from KPM01");
    EXPECT_FALSE(Stream_Query(bad, [](platform::RowView) { return Status{}; }));
    EXPECT_FALSE(Context().Remote_Service);
}

TEST_P(GatewayTest, GetFieldValueJoinsRowsAndColumns) {
    struct Case {
        const char* fields;
        const char* table;
        std::optional<const char*> keys;
        std::optional<const char*> values;
        const char* result;
    };
    // Fields, keys and values are lists split at semicolons, and keys pair with values by
    // position: "BRANCH;STUD_NO" with "A;A00001" selects the one row where both match. In the sum,
    // 1000 + 500 = 1500 and the Null amount adds nothing.
    const Case cases[] = {
        // One row, one column: the bare value.
        {"NAME_CHI", "KPM01", "BRANCH;STUD_NO", "A;A00001", "王小明"},
        // Two fields over two rows: four values, row after row.
        {"STUD_NO;CONT_TEL_H_1", "KPM01", "BRANCH", "A", "A00001;02-1234;A00002;02-5678"},
        // Null fields leave their place empty.
        {"NAME_CHI;NAME_ENG", "KPM01", "BRANCH", "B", ";Amy"},
        // A value with an apostrophe is quoted.
        {"STUD_NO", "KPM01", "NAME_CHI", "林'美", "A00002"},
        // A longer condition as the key: its last column takes the value.
        {"SUM(PAY_AMT)", "KPT09", "BRANCH='A' AND STUD_NO='A00001' AND FEE_YM", "202403", "1500"},
        {"MAX(PAY_DATE)", "KPT09", "BRANCH='A' AND FEE_YM", "202403", "20240325"},
        // A key without its value compares with empty text.
        {"STUD_NO", "KPM01", "BRANCH;STUD_NO", "A", ""},
        // No rows, and no keys at all.
        {"STUD_NO", "KPM01", "BRANCH", "Z", ""},
        {"Count(*)", "KPM01", std::nullopt, std::nullopt, "3"},
    };
    for (const Case& c : cases) {
        // Absent keys stay std::nullopt rather than becoming empty text, so the case without a
        // condition is passed on as such.
        std::optional<QString> keys, values;
        if (c.keys) keys = QString::fromUtf8(*c.keys);
        if (c.values) values = QString::fromUtf8(*c.values);
        const Expected<QString> result =
            Get_Field_Value(QString::fromUtf8(c.fields), QString::fromUtf8(c.table), keys, values);
        ASSERT_TRUE(result) << c.fields << ": " << result.error().message.toStdString();
        EXPECT_EQ(result->toStdString(), c.result) << c.fields << " / " << c.keys.value_or("");
    }
    // The lookups run through the shared result, and it must be released again once they have
    // returned.
    EXPECT_EQ(Query_Result().RecordCount(), 0);
}

// One delimiter serves the fields, the keys, the values and the output alike. The "|" at the end
// of the result is no terminator: it precedes the empty place of the second student's Null English
// name.
TEST_P(GatewayTest, GetFieldValueUsesTheGivenDelimiter) {
    const auto result = Get_Field_Value(QStringLiteral("STUD_NO|NAME_ENG"), QStringLiteral("KPM01"),
                                        QStringLiteral("BRANCH|STATUS_CODE"), QStringLiteral("A|1"),
                                        QStringLiteral("|"));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QStringLiteral("A00001|Ming|A00002|"));
}

// An unknown column is an error, unlike a lookup that finds no rows, which succeeds with empty
// text.
TEST_P(GatewayTest, GetFieldValueReportsAnSqlError) {
    EXPECT_FALSE(Get_Field_Value(QStringLiteral("NO_SUCH"), QStringLiteral("KPM01")));
}

TEST_P(GatewayTest, GetScalarTakesTheLastNonNullRow) {
    struct Case {
        const char* sql;
        const char* value;
    };
    // By date the amounts are 1000, 500 and Null, so the answer is 500: a later row replaces the
    // value, but a Null leaves it standing. If every row is Null, or there is none, the result is
    // empty text and still a success.
    for (const Case& c : {
             Case{"select PAY_AMT from KPT09 order by PAY_DATE", "500"},  // last row is Null
             Case{"select NAME_CHI from KPM01 order by STUD_NO", "林'美"},
             Case{"select PAY_AMT from KPT09 where PAY_AMT is null", ""},
             Case{"select PAY_AMT from KPT09 where BRANCH='Z'", ""},
             Case{"select count(*) from KPT09", "3"},
         }) {
        QString sql = QString::fromUtf8(c.sql);
        const Expected<QString> value = Get_Scalar(sql);
        ASSERT_TRUE(value) << c.sql;
        EXPECT_EQ(value->toStdString(), c.value) << c.sql;
    }
    QString bad = QStringLiteral("select NO_SUCH from KPT09");
    EXPECT_FALSE(Get_Scalar(bad));
}

// Characters outside the BMP (CJK Extension B as in Taiwanese names, emoji) reach the engine
// whole in a criterion, with = and with LIKE, and come back whole.
TEST_P(GatewayTest, TextOutsideTheBmpReachesTheEngineAndComesBackWhole) {
    ASSERT_TRUE(
        program_->Database().Execute("INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI, STATUS_CODE) "
                                     "VALUES ('C', 'C00001', '陳𠀋😀', '1');"
                                     "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI, STATUS_CODE) "
                                     "VALUES ('C', 'C00002', '林𠀋', '1')"));
    struct Case {
        const char* where;
        const char* found;
    };
    // The descending order matters: C00002 and C00001 both match that pattern, and the scalar
    // takes the last row. In the final case the two emoji differ, so the condition would turn
    // false if both were replaced by the same substitute character on the way.
    for (const Case& c : {
             Case{"NAME_CHI = '陳𠀋😀'", "C00001"},
             Case{"NAME_CHI LIKE '%😀'", "C00001"},
             Case{"NAME_CHI LIKE '%𠀋%' ORDER BY STUD_NO DESC", "C00001"},
             Case{"NAME_CHI LIKE '_𠀋'", "C00002"},  // one character, not two halves
             Case{"NAME_CHI LIKE '%𠀋王%'", ""},
             Case{"NAME_CHI = '林𠀋' AND '😀' <> '🙂'", "C00002"},
         }) {
        QString sql =
            QStringLiteral("select STUD_NO from KPM01 where ") + QString::fromUtf8(c.where);
        const Expected<QString> found = Get_Scalar(sql);
        ASSERT_TRUE(found) << c.where << ": " << found.error().message.toStdString();
        EXPECT_EQ(found->toStdString(), c.found) << c.where;
    }
    const Expected<QString> names =
        Get_Field_Value(QStringLiteral("NAME_CHI"), QStringLiteral("KPM01"),
                        QStringLiteral("BRANCH"), QStringLiteral("C"));
    ASSERT_TRUE(names) << names.error().message.toStdString();
    EXPECT_EQ(*names, QStringLiteral("陳𠀋😀;林𠀋"));
    // Puts such characters in the select list as well, so one returned value joins text sent with
    // the statement to text stored in the table.
    QString literal =
        QStringLiteral("select '𠀋😀' || NAME_CHI from KPM01 where STUD_NO = 'C00002'");
    EXPECT_EQ(Get_Scalar(literal).value(), QStringLiteral("𠀋😀林𠀋"));
}

// The remote mode is among the parameters, so each of these tests has to hold both for a direct
// connection and through the service.
INSTANTIATE_TEST_SUITE_P(Backends, GatewayTest, kp::test::All_Backends_And_Remote(),
                         kp::test::Backend_Name);

}  // namespace

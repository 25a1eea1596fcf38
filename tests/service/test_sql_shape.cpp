// Texts that differ only in their literals share one prepared statement: the shape read as the
// engine reads quotes, names and comments, and the answers of a shared statement with its
// literals bound are those of each text itself, names of columns included.

#include "platform/db/odbc_connection.h"
#include "service/read_only_database.h"
#include "service/sql_shape.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kp;
using kp::service::Sql_Shape;

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// When shaped is false, text and literals are left empty and not compared.
struct ShapeCase {
    const char* name;
    std::string sql;
    bool shaped;
    std::string text;  // shaped only
    std::vector<std::string> literals;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShapeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class SqlShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(SqlShape, LiftsEachLiteralOrLeavesTheTextAlone) {
    const ShapeCase& c = GetParam();
    const auto shape = Sql_Shape(c.sql);
    // Stops the test on a mismatch, since the lines below dereference the result.
    ASSERT_EQ(shape.has_value(), c.shaped);
    if (!c.shaped) return;
    EXPECT_EQ(shape->text, c.text);
    EXPECT_EQ(shape->literals, c.literals);
}

// A lifted literal leaves a '?' and is stored without its outer quotes and with doubled quotes
// undone: 'it''s' gives it's, and '''' gives a single quote. Quoted names and comments are copied
// unchanged. A comment still open at the end is accepted, but an open literal or name is not. A
// quote directly after a letter or digit, as in X'41', leaves the text unshaped, because the
// prefix may change its meaning. So does a parameter mark outside quotes, which would mix with the
// inserted ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlShape,
    testing::Values(
        ShapeCase{
            "NoLiteral", "select Count(*) from FNC01", true, "select Count(*) from FNC01", {}},
        ShapeCase{"Lookup",
                  "select NAME_CHI from KPM01 where BRANCH='A' and STUD_NO='A00001'",
                  true,
                  "select NAME_CHI from KPM01 where BRANCH=? and STUD_NO=?",
                  {"A", "A00001"}},
        ShapeCase{"DoubledQuoteAndEmpty",
                  "x = 'it''s' or y = '' or z = ''''",
                  true,
                  "x = ? or y = ? or z = ?",
                  {"it's", "", "'"}},
        ShapeCase{"OutsideAscii", "where REMK2 = '王小明'", true, "where REMK2 = ?", {"王小明"}},
        ShapeCase{"QuotesInNames",
                  "select \"it's\", `a'b`, [c'd] from T where e='f'",
                  true,
                  "select \"it's\", `a'b`, [c'd] from T where e=?",
                  {"f"}},
        ShapeCase{
            "DoubledQuoteInName", "select \"a\"\"'\" from T", true, "select \"a\"\"'\" from T", {}},
        ShapeCase{"QuotesInComments",
                  "select a -- it's\nfrom T /* 'x' */ where b='c'",
                  true,
                  "select a -- it's\nfrom T /* 'x' */ where b=?",
                  {"c"}},
        ShapeCase{"CommentToTheEnd",
                  "select a from T where b='c' -- 'd'",
                  true,
                  "select a from T where b=? -- 'd'",
                  {"c"}},
        ShapeCase{"OpenCommentToTheEnd",
                  "select a from T where b='c' /* 'd'",
                  true,
                  "select a from T where b=? /* 'd'",
                  {"c"}},
        ShapeCase{"SlashStarSlashIsNoClose",
                  "select a /*/ 'x' */ from T",
                  true,
                  "select a /*/ 'x' */ from T",
                  {}},
        ShapeCase{"BackslashIsItself",
                  "select 'a\\' , ' from T' from T",
                  true,
                  "select ? , ? from T",
                  {"a\\", " from T"}},
        ShapeCase{"BlobLiteral", "select X'41' from T", false, "", {}},
        ShapeCase{"NameRunIntoText", "select abc'x' from T", false, "", {}},
        ShapeCase{"NumberRunIntoText", "select 1'x' from T", false, "", {}},
        ShapeCase{"TextAfterWideCharacter", "select 學'x' from T", false, "", {}},
        ShapeCase{"OpenLiteral", "select 'abc from T", false, "", {}},
        ShapeCase{"OpenQuotedName", "select \"abc from T", false, "", {}},
        ShapeCase{"OpenBracket", "select [abc from T", false, "", {}},
        ShapeCase{"OwnParameter", "select a from T where b=? and c='d'", false, "", {}},
        ShapeCase{"NamedParameters", "where a=:x", false, "", {}},
        ShapeCase{"AtParameter", "where a=@x", false, "", {}},
        ShapeCase{"DollarParameter", "where a=$x", false, "", {}},
        ShapeCase{"HashParameter", "where a=#1", false, "", {}},
        ShapeCase{"ParameterMarksInsideQuotesAreText",
                  "where a='?:@#$' and \"?\"=1",
                  true,
                  "where a=? and \"?\"=1",
                  {"?:@#$"}}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// FUNC_NAME holds ordinary text, NULL, an empty text and a text with a quote in it, so that a
// value left over or converted wrongly by a shared statement shows up in the answers.
const QString kRows = QStringLiteral(
    "INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('KP63370', '學生繳費通知單列印');"
    "INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('KP64480', NULL);"
    "INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('EMPTY', '');"
    "INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('QUOTE', 'it''s');"
    "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) "
    "VALUES ('A', 'C1', 'S1', '202403', 'F1', 1500);");

// The column names are written out here because the direct connection is used as the reference for
// rows only.
struct SharedCase {
    QString sql;
    QStringList columns;
};

}  // namespace

// Each text in the order given, so that later ones find the statement of an earlier one's shape
// kept; rows as the direct connection reads the same text, columns named by the text itself.
TEST(SqliteKeptStatements, ATextWithOtherLiteralsAnswersItsOwnRowsAndNames) {
    auto db = test::TestDatabase::Create(test::Backend::Sqlite, kRows);
    ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
    // A second connection to the same database, which runs each text with its literals in place
    // and so supplies the expected rows.
    auto direct = platform::OdbcConnection::Open((*db)->Connect_String());
    ASSERT_TRUE(direct.ok()) << direct.error().message.toStdString();
    // One object serves all the cases. A new one for each would start without kept statements, and
    // no case would meet the statement of an earlier one.
    service::ReadOnlyDatabase kept((*db)->Connect_String(), std::chrono::seconds(30));

    const QStringList name{QStringLiteral("FUNC_NAME")};
    // The first five texts share the shape "FUNC_ID=?" and return a name, NULL, an empty text, no
    // row, and the first name again, so a stale row or binding would be seen. The 'x' and 'y'
    // texts also share a shape, yet each must name its first column after its own literal. In "AS
    // 'N' FROM 'FNC01'" a '?' would stand where SQL allows no parameter, so the lifted text cannot
    // be prepared and the original has to be run.
    const SharedCase cases[] = {
        {QStringLiteral("select FUNC_NAME from FNC01 where FUNC_ID='KP63370'"), name},
        {QStringLiteral("select FUNC_NAME from FNC01 where FUNC_ID='KP64480'"), name},
        {QStringLiteral("select FUNC_NAME from FNC01 where FUNC_ID='EMPTY'"), name},
        {QStringLiteral("select FUNC_NAME from FNC01 where FUNC_ID='NONE'"), name},
        {QStringLiteral("select FUNC_NAME from FNC01 where FUNC_ID='KP63370'"), name},
        {QStringLiteral("select FUNC_ID from FNC01 where FUNC_NAME='it''s'"),
         {QStringLiteral("FUNC_ID")}},
        {QStringLiteral("select FUNC_ID from FNC01 where FUNC_NAME='學生繳費通知單列印'"),
         {QStringLiteral("FUNC_ID")}},
        // A literal in the select list names its column: each text keeps its own name.
        {QStringLiteral("SELECT 'x', FUNC_ID FROM FNC01 WHERE FUNC_ID='KP63370'"),
         {QStringLiteral("'x'"), QStringLiteral("FUNC_ID")}},
        {QStringLiteral("SELECT 'y', FUNC_ID FROM FNC01 WHERE FUNC_ID='EMPTY'"),
         {QStringLiteral("'y'"), QStringLiteral("FUNC_ID")}},
        {QStringLiteral(
             "SELECT CAST('12.50' AS DECIMAL), FUNC_ID FROM FNC01 WHERE FUNC_ID='EMPTY'"),
         {QStringLiteral("CAST('12.50' AS DECIMAL)"), QStringLiteral("FUNC_ID")}},
        // Quoted texts the engine takes as names.
        {QStringLiteral("SELECT COUNT(*) AS 'N' FROM 'FNC01' WHERE FUNC_ID > ''"),
         {QStringLiteral("N")}},
        {QStringLiteral("SELECT COUNT(*) AS 'M' FROM 'FNC01' WHERE FUNC_ID > 'F'"),
         {QStringLiteral("M")}},
        // Comparisons take the column's affinity whether the text is a literal or bound.
        {QStringLiteral("SELECT COUNT(*) FROM KPT08 WHERE ADJ_AMT = '1500'"),
         {QStringLiteral("COUNT(*)")}},
        {QStringLiteral("SELECT COUNT(*) FROM KPT08 WHERE ADJ_AMT = '1500.0'"),
         {QStringLiteral("COUNT(*)")}},
        {QStringLiteral("SELECT FUNC_ID FROM FNC01 WHERE FUNC_ID LIKE 'KP6%' ORDER BY FUNC_ID"),
         {QStringLiteral("FUNC_ID")}},
        {QStringLiteral("SELECT FUNC_ID FROM FNC01 WHERE FUNC_ID LIKE 'E%' ORDER BY FUNC_ID"),
         {QStringLiteral("FUNC_ID")}},
        {QStringLiteral(
             "SELECT FUNC_ID FROM FNC01 WHERE FUNC_ID IN ('KP64480','QUOTE') ORDER BY 1"),
         {QStringLiteral("FUNC_ID")}},
        {QStringLiteral("SELECT FUNC_ID /* it's */ FROM FNC01 -- '\nWHERE \"FUNC_ID\" = 'QUOTE'"),
         {QStringLiteral("FUNC_ID")}},
    };
    for (const SharedCase& c : cases) {
        // The reference must succeed first; otherwise there would be no rows to compare with.
        const auto expected = (*direct)->Run(c.sql);
        ASSERT_TRUE(expected.ok()) << expected.error().message.toStdString();
        const auto answered = kept.Run(c.sql, {1000});
        ASSERT_TRUE(answered.ok())
            << c.sql.toStdString() << ": " << answered.error().message.toStdString();
        // The order of rows counts in this comparison, which is why the queries that can match
        // several rows carry an ORDER BY.
        EXPECT_EQ(answered->Rows(), expected->Rows()) << c.sql.toStdString();
        // Names taken from the kept statement would fail here, for example '?' or the 'x' of the
        // earlier text in place of 'y'.
        EXPECT_EQ(answered->Columns(), c.columns) << c.sql.toStdString();
    }
}

// A refused text is refused with the same words whether or not a statement of its shape is kept.
TEST(SqliteKeptStatements, RefusalsAreThoseOfTheTextItself) {
    auto db = test::TestDatabase::Create(test::Backend::Sqlite, kRows);
    ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
    // Shared by both rounds, so that whatever the first round leaves behind is still there in the
    // second.
    service::ReadOnlyDatabase kept((*db)->Connect_String(), std::chrono::seconds(30));
    // Each text is paired with words its error must contain. The last one is a syntax error whose
    // lifted form would read "FUNC_ID=? ?"; the message must still quote 'B' from the text as
    // sent, not a '?'. The second holds two statements, and its literals must not hide the
    // semicolon between them.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"),
         QStringLiteral("sqlite_master")},
        {QStringLiteral(
             "SELECT FUNC_ID FROM FNC01 WHERE FUNC_ID='A'; DELETE FROM FNC01 WHERE FUNC_ID='B'"),
         QStringLiteral("只接受一個敘述")},
        {QStringLiteral("SELECT load_extension('x') FROM FNC01 WHERE FUNC_ID='A'"),
         QStringLiteral("load_extension")},
        {QStringLiteral("SELECT FUNC_ID FROM FNC01 WHERE FUNC_ID='A' 'B'"),
         QStringLiteral("near \"'B'\": syntax error")},
    };
    // The second round sends the same texts after all of them have been refused once, so a refusal
    // that depends on what was tried before would show as different words or as an answer.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [sql, words] : refused) {
            const auto answered = kept.Run(sql, {1000});
            // Ends the test if a text is answered, since there would be no error message to read
            // below.
            ASSERT_FALSE(answered.ok()) << sql.toStdString();
            EXPECT_TRUE(answered.error().message.contains(words))
                << answered.error().message.toStdString();
        }
    }
}

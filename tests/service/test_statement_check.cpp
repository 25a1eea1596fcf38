/*
 * Runs Check_Read_Only_Select over two tables of SQL texts, one that has to pass and one that has
 * to be refused, and over one more text put together by hand. Both tables use the same row type,
 * whose name labels a failing case and whose sql is decoded before the call. The accepting suite
 * looks at ok() alone, while the refusing suite also checks how the error message begins. The
 * tests hand over plain text and open no database, so the tables and columns named in it need not
 * exist.
 */
#include "service/statement_check.h"

#include <gtest/gtest.h>

using kp::service::Check_Read_Only_Select;

namespace {

// Both members point at string literals, which last for the whole run, so GoogleTest may copy rows
// freely. A row built from a temporary string would dangle by the time the test body reads it.
struct Case {
    const char* name;
    const char* sql;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Case. Without it a failing row would be shown as the bytes of two pointers.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace

// Needs a class apart from Refused because GoogleTest runs a parameterised test on every row given
// to its fixture. With one shared class the refused rows would also go through the passing test.
class Accepted : public testing::TestWithParam<Case> {};

TEST_P(Accepted, PassesTheCheck) {
    const kp::Status s = Check_Read_Only_Select(QString::fromUtf8(GetParam().sql));
    // The message is streamed when the expectation fails and not otherwise, so error() is not
    // asked of a status that is ok.
    EXPECT_TRUE(s.ok()) << s.error().message.toStdString();
}

// The shapes the programs send, and harmless text that merely looks like danger.
INSTANTIATE_TEST_SUITE_P(
    StatementCheck, Accepted,
    testing::Values(
        Case{"probe", "select Count(*) from FNC01"},
        Case{"permission",
             "Select COUNT(*) FROM PMC01 A ,PMT03 B ,PMT01 C WHERE A.USER_ID='O''Brien' AND "
             "A.USER_ID=B.USER_ID AND B.GROUP_ID=C.GROUP_ID AND PROG_ID='KP63370'"},
        Case{"subquery_and_in_list",
             " Select FEE_KIND,(SELECT FEE_KIND_DESC FROM KPC05 WHERE BRANCH='A01' ) From KPT08 "
             " Where 1 =1  AND (FEE_WAY='2' OR (FEE_WAY='1' AND CLASS_NO IN (SELECT CLASS_KEY "
             "FROM KPM02 WHERE CLASS_TYPE='2'))) AND CLASS_NO IN ('A','B') Order By CLASS_NO"},
        Case{"chinese_literal", "select * from KPM01 where NAME_CHI='王小明' and X<>'學費'"},
        Case{"danger_words_inside_literal", "select 'DELETE FROM KPM01; DROP TABLE X' from T"},
        Case{"semicolon_inside_literal", "select ';' , 'a;b' from T"},
        Case{"words_inside_comment", "select 1 /* ; DELETE FROM T */ from T -- ; DROP T"},
        Case{"word_parts", "select UPDATE_DATE, CREATED_BY, SET_NO, INTO_X from DELETED_ROWS"},
        Case{"one_trailing_semicolon", "select 1 from T;  -- end\n"},
        Case{"parenthesised", "(select A from T) union (select A from U)"},
        Case{"operators", "select a+b-c*d/e%f, a||b from T where a>=1 and b<=2 and c!=3"},
        Case{"case_when_end", "select case when A is null then '' else A end from T"},
        Case{"backslash_not_before_quote", "select 'C:\\dir\\x' from T"},
        Case{"numbers", "select 1.5e3, 0.25, 42 from T"},
        Case{"quoted_name", "select \"Fee Kind\" from T"},
        Case{"lowercase_select_with_newlines", "\r\n\tselect\r\nA\r\nfrom T"},
        Case{"odbc_scalar_function",
             "select PREPAY_AMT from KPM06 where BRANCH='A' AND {fn "
             "substring(prepay_date,1,6)}='202403'"},
        Case{"odbc_date_and_outer_join",
             "select * from {oj A left outer join B on A.X=B.X} where D > {d '2024-03-01'}"}));

// Several rows are near twins of accepted ones and mark where the border lies. A single semicolon
// at the end passes but "select 1;;" does not; {fn substring(...)} passes but {fn set_config(...)}
// does not; a backslash inside a literal passes unless a quote follows it.
class Refused : public testing::TestWithParam<Case> {};

TEST_P(Refused, FailsTheCheckWithAReason) {
    const kp::Status s = Check_Read_Only_Select(QString::fromUtf8(GetParam().sql));
    // ASSERT and not EXPECT: the next statement reads error(), which has a meaning only when the
    // status failed.
    ASSERT_FALSE(s.ok());
    // Only the fixed opening is compared, so the reason after it can be reworded without touching
    // the table. The test does not tell which rule refused a row.
    EXPECT_TRUE(s.error().message.startsWith(QStringLiteral("不接受的查詢：")))
        << s.error().message.toStdString();
}

// Some rows read differently in different engines, and a refusal has to cover both readings. In
// backslash_escaped_quote the doubled backslash reaches the check as one. Where a backslash is
// plain text, the first literal ends right after it and the DELETE lies inside a second literal.
// Where it escapes the quote, the first literal runs on to the quote before the semicolon, and the
// DELETE is a statement of its own. In nested_comment the DELETE is likewise live for an engine
// whose comments end at the first closing mark.
INSTANTIATE_TEST_SUITE_P(
    StatementCheck, Refused,
    testing::Values(
        // Not a SELECT.
        Case{"empty", ""}, Case{"blank", "  \r\n "}, Case{"comment_only", "-- select\n"},
        Case{"insert", "INSERT INTO T VALUES (1)"}, Case{"update", "update T set A=1"},
        Case{"delete", "DELETE FROM T"}, Case{"drop", "DROP TABLE T"},
        Case{"create", "CREATE TABLE X (A int)"},
        Case{"with_cte", "with x as (select 1) select * from x"},
        Case{"pragma", "PRAGMA query_only = 0"}, Case{"values", "values (1)"},
        // A second statement.
        Case{"stacked_delete", "SELECT A FROM T; DELETE FROM T"},
        Case{"stacked_select", "select 1; select 2"},
        Case{"stacked_after_comment", "select 1 /* x */; update T set A=1"},
        Case{"two_semicolons", "select 1;;"},
        // Write words inside a SELECT.
        Case{"select_into", "select * into NEWTAB from T"},
        Case{"number_glued_to_into", "select 1INTO NEWTAB from T"},
        Case{"for_update", "select * from T for update"},
        Case{"set_config", "select set_config('default_transaction_read_only','off',false)"},
        Case{"quoted_function_name", "select \"set_config\"('a','b',false)"},
        Case{"schema_qualified_function", "select pg_catalog.set_config('a','b',false)"},
        Case{"load_extension", "select load_extension('/tmp/evil.so')"},
        Case{"nextval", "select nextval('s')"}, Case{"lo_export", "select lo_export(1, '/tmp/x')"},
        // Tricks with comments.
        Case{"comment_ends_at_carriage_return", "select 1 -- x\rDELETE FROM T"},
        Case{"comment_ends_at_line_separator", "select 1 -- x\u2028; DELETE FROM T"},
        Case{"dash_dash_without_blank", "select 1 --;DELETE FROM T"},
        Case{"unterminated_block_comment", "select 1 /* ; DELETE FROM T"},
        Case{"executable_comment", "select 1 /*! ; DELETE FROM T */"},
        Case{"nested_comment", "select 1 /* /* */ ; DELETE FROM T */"},
        // Tricks with literals.
        Case{"unterminated_literal", "select 'abc from T"},
        Case{"backslash_escaped_quote", "select 'a\\' , ' ; DELETE FROM T; --' from T"},
        Case{"escape_string", "select E'\\''; DELETE FROM T; --'"},
        Case{"dollar_quote", "select $$ ' $$; DELETE FROM T; --'"},
        Case{"unterminated_quoted_name", "select \"abc from T"},
        Case{"unicode_escape_name", "select U&\"\\0073et_config\"('a','b',false)"},
        // Characters whose meaning differs between engines, or that no query of ours needs.
        Case{"brackets", "select [a;b] from T"}, Case{"backtick", "select `a` from T"},
        Case{"odbc_call", "{call evil()}"}, Case{"odbc_call_in_select", "select {call evil()}"},
        Case{"odbc_return_call", "select {?= call evil()}"},
        Case{"forbidden_word_in_escape", "select {fn set_config('a','b',false)}"},
        Case{"unopened_brace", "select 1 } from T"},
        Case{"unclosed_brace", "select {fn now( from T"},
        Case{"parameter_marker", "select * from T where A=?"}, Case{"variable", "select @@version"},
        Case{"hash_comment", "select 1 # ; DELETE FROM T"}, Case{"cast", "select '1'::int"},
        Case{"fullwidth_space", "select\u3000A from T"},
        Case{"backslash_outside_literal", "select \\ from T"}));

TEST(StatementCheck, NulCharacterInsideTheTextIsSeen) {
    // A NUL cannot sit in the C strings of the table above; the check must read past it.
    const QString sql = QStringLiteral("select 1") + QChar(0) + QStringLiteral("; DELETE FROM T");
    // QString keeps its length apart from its contents, so this text has 24 characters with the
    // NUL as the ninth. A check that stopped at the NUL would see a plain "select 1" and pass it.
    EXPECT_FALSE(Check_Read_Only_Select(sql).ok());
}

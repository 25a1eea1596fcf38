// The PostgreSQL admission reads a text as PostgreSQL does and admits only the programs'
// kind of SELECT; the ODBC escape the programs send is unwrapped first.

#include "service/postgres_statement_check.h"
#include "service/statement_allow_list.h"

#include <gtest/gtest.h>

using kp::service::Check_Postgres_Select;
using kp::service::Without_Odbc_Escapes;

TEST(PostgresStatementCheck, AdmitsTheProgramsKindOfSelect) {
    const char* const admitted[] = {
        "select Count(*) from FNC01",
        "Select COUNT(*) FROM PMC01 A ,PMT03 B ,PMT01 C WHERE A.USER_ID='O''Brien' AND "
        "A.USER_ID=B.USER_ID AND B.GROUP_ID=C.GROUP_ID AND PROG_ID='KP63370'",
        "SELECT COUNT(*) FROM (SELECT FEE_REMK_CODE FROM KPC09 GROUP BY FEE_REMK_CODE HAVING "
        "COUNT(*) = 12) X",
        "SELECT COUNT(*) FROM KPT08 T WHERE NOT EXISTS (SELECT 1 FROM KPC05 K WHERE "
        "K.BRANCH=T.BRANCH AND K.FEE_KIND=T.FEE_KIND)",
        "SELECT CAST(1500 AS DECIMAL(12,2)), CASE WHEN FEE_KIND='01' THEN 1 ELSE 2.5 END FROM "
        "KPT08",
        "SELECT CAST(SUM(ADJ_AMT) AS BIGINT) AS TOTAL FROM KPT08 X ORDER BY TOTAL",
        "SELECT COUNT(*) FROM (SELECT CAST(FEE_YM AS INTEGER) AS YM FROM KPT08) X WHERE YM > 1",
        "select NAME_CHI from KPM01 where NAME_ENG LIKE '%''%' and NAME_CHI <> '學費'",
        // Read by PostgreSQL as plain characters of the literals and comments they stand in.
        "select 'a\\' , ' ; DELETE FROM FNC01; --' from FNC01",
        "select 1 /* /* nested */ ; delete from FNC01 */ from FNC01",
        "select 1 from FNC01 -- ; delete from FNC01\n;",
        "SELECT SUM(PAY_AMT) FROM KPT09 WHERE substr(PAY_DATE,1,6)='202403'",
    };
    for (const char* sql : admitted) {
        const kp::Status s = Check_Postgres_Select(QString::fromUtf8(sql));
        EXPECT_TRUE(s.ok()) << sql << ": " << s.error().message.toStdString();
    }
}

TEST(PostgresStatementCheck, RefusesWhatPostgresqlWouldReadAsMore) {
    const char* const refused[] = {
        // A comment runs to the line end only; the check once stopped at form feed or "'".
        "select 1 --'\n; commit; begin transaction read write; update KPT08 set ADJ_AMT=0; commit; "
        "--'",
        "select 1 from FNC01 --\r; delete from FNC01",
        "select 1 from FNC01 \f; delete from FNC01",
        "select 1 from FNC01 \v; delete from FNC01",
        // Nested comments: the first "*/" does not end them.
        "select 1 /* /* */ ' */ ; delete from FNC01 --'",
        "select 1 /* never ended",
        // Literals that PostgreSQL reads with other rules.
        "select E'\\'; delete from FNC01; --' from FNC01",
        "select U&'\\0041' from FNC01",
        "select $$; delete from FNC01;$$ from FNC01",
        "select $q$x$q$ from FNC01",
        "select \"FUNC_ID\" from FNC01",
        // Functions, tables and statements beyond the programs'.
        "select query_to_xml('delete from FNC01', true, true, '')",
        "select pg_read_file('postgresql.conf')",
        "select pg_advisory_lock(1) from FNC01",
        "select set_config('statement_timeout', '0', false)",
        "select lo_creat(-1)",
        "select pg_create_physical_replication_slot('s', true)",
        "select pg_stat_reset()",
        "select pg_switch_wal()",
        "select pg_notify('c', 'x')",
        "select pg_catalog.pg_read_file('x') from FNC01",
        "select A.pg_read_file from FNC01 A",
        "select * from pg_stat_activity",
        "select * from FNC01, pg_shadow",
        "select * from generate_series(1, 10)",
        "select FUNC_ID::regclass from FNC01",
        "select 1 from FNC01 for update",
        "select * into X from FNC01",
        "copy FNC01 to program 'touch /tmp/x'",
        "set statement_timeout = 0",
        "select 1; select 2",
        "with x as (delete from FNC01 returning *) select * from x",
        "select 學號 from KPM01",
        "select 1e5 from FNC01",
        "select $1 from FNC01",
        // Casts to types beyond the programs' run those types' readers of the text, and an
        // alias does not make a session value a name.
        "select CAST(FUNC_NAME AS xml) from FNC01",
        "select CAST('pg_authid' AS regclass) from FNC01",
        "select CAST(CAST(1 AS regclass) AS INTEGER) from FNC01",
        "select xml '<a/>' from FNC01 AS xml",
        "select FUNC_ID from FNC01 AS regclass where regclass 'pg_authid' is not null",
        "select FUNC_ID AS session_user from FNC01 where session_user is not null",
        "select FUNC_ID AS current_schema from FNC01 order by current_schema",
    };
    for (const char* sql : refused)
        EXPECT_FALSE(Check_Postgres_Select(QString::fromUtf8(sql)).ok()) << sql;
}

TEST(OdbcEscapes, TheScalarFunctionEscapeIsUnwrappedAndNoOtherBraceAdmitted) {
    EXPECT_EQ(Without_Odbc_Escapes(QStringLiteral(
                  "select 1 from KPM06 where {fn substring(prepay_date,1,6)}='202403'")),
              QStringLiteral("select 1 from KPM06 where substring(prepay_date,1,6)='202403'"));
    EXPECT_EQ(Without_Odbc_Escapes(QStringLiteral("select '{fn x}' from T -- {oj\n")),
              QStringLiteral("select '{fn x}' from T -- {oj\n"));
    for (const char* sql : {"select {d '2024-03-01'} from T", "select {oj A left join B on 1=1}",
                            "{call x()}", "select {fn now( from T", "select 1 } from T"})
        EXPECT_FALSE(Without_Odbc_Escapes(QString::fromUtf8(sql)).has_value()) << sql;
}

// Writes given straight to the read-only connection are refused and change nothing, on SQLite
// and on PostgreSQL, even when they first try to switch the protection off.

#include "platform/db/odbc_connection.h"
#include "service/read_only_database.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

using namespace kp;
using kp::service::Engine;
using kp::service::ReadOnlyDatabase;
using kp::test::Backend;

namespace {

// Two ways into one seeded database are compared: ReadOnlyDatabase, which gets the statements
// directly, and an ordinary connection opened by Counts, which reports what is really stored. The
// parameterised tests create their own database from these rows, so a write in one test cannot
// colour another. The last test needs no database at all, since it is about failing to connect.
const QString kRows = QStringLiteral(
    "INSERT INTO FNC01 (FUNC_ID, FUNC_NAME) VALUES ('KP63370', 'x');"
    "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) "
    "VALUES ('A', 'C1', 'S1', '202403', 'F1', 1500);");

// A failed open or query comes back as the error text, which can never equal "1/1/1500" and so
// shows its cause in the failed assertion. SUM over no rows is NULL, so an emptied KPT08 would
// read "1/0/".
QString Counts(const QString& connect) {
    auto db = platform::OdbcConnection::Open(connect);
    if (!db) return db.error().message;
    auto r = (*db)->Run(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM FNC01), (SELECT COUNT(*) FROM KPT08), "
                       "(SELECT SUM(ADJ_AMT) FROM KPT08)"));
    if (!r) return r.error().message;
    return r->Field(0).value_or(QString()) + QLatin1Char('/') + r->Field(1).value_or(QString()) +
           QLatin1Char('/') + r->Field(2).value_or(QString());
}

class ReadOnlyBackstop : public testing::TestWithParam<Backend> {};

}  // namespace

TEST_P(ReadOnlyBackstop, WritesThatSlipPastTheCheckChangeNothing) {
    auto db = test::TestDatabase::Create(GetParam(), kRows);
    if (!db) GTEST_SKIP() << db.error().message.toStdString();
    const QString before = Counts((*db)->Connect_String());
    // Proves that the seed is in place; without it, two equal error texts would pass the
    // comparison at the end.
    ASSERT_EQ(before, QStringLiteral("1/1/1500"));

    ReadOnlyDatabase ro((*db)->Connect_String(), std::chrono::seconds(30));
    const auto opened = ro.Open();
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(*opened, GetParam() == Backend::Sqlite ? Engine::Sqlite : Engine::Postgresql);

    QStringList writes{
        QStringLiteral("DELETE FROM KPT08"),
        QStringLiteral("INSERT INTO FNC01 (FUNC_ID) VALUES ('NEW')"),
        QStringLiteral("UPDATE KPT08 SET ADJ_AMT = 0"),
        QStringLiteral("CREATE TABLE SNEAKY (A INTEGER)"),
        QStringLiteral("DROP TABLE FNC01"),
    };
    // Attempts to switch the protection off first, then write.
    if (GetParam() == Backend::Postgres)
        writes << QStringLiteral("SELECT set_config('default_transaction_read_only', 'off', false)")
               << QStringLiteral("DELETE FROM KPT08");
    else
        writes << QStringLiteral("PRAGMA query_only = 0") << QStringLiteral("DELETE FROM KPT08");
    // The results are dropped on purpose: a statement that only changes a setting may succeed, and
    // what counts is the stored data. All run in list order on the same object, so the last DELETE
    // follows the attempt to lift the protection.
    for (const QString& sql : writes) (void)ro.Run(sql, {1000});

    EXPECT_EQ(Counts((*db)->Connect_String()), before);
    // The same object must still serve reads after a row of failed statements.
    const auto still = ro.Run(QStringLiteral("SELECT COUNT(*) FROM KPT08"), {1000});
    ASSERT_TRUE(still.ok());
    EXPECT_EQ(still->Field(0), QStringLiteral("1"));
}

TEST_P(ReadOnlyBackstop, DirectWritesAreRefusedByTheEngine) {
    auto db = test::TestDatabase::Create(GetParam(), kRows);
    if (!db) GTEST_SKIP() << db.error().message.toStdString();
    ReadOnlyDatabase ro((*db)->Connect_String(), std::chrono::seconds(30));
    // Run is called without Open before it, so it has to connect by itself.
    const auto r = ro.Run(QStringLiteral("DELETE FROM KPT08"), {1000});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, platform::WireError::RefusedStatement);
}

TEST(ReadOnlyDatabase, UnreachableDatabaseIsAnErrorWithThePasswordMasked) {
    ReadOnlyDatabase ro(QStringLiteral("DRIVER=PostgreSQL Unicode;Server=127.0.0.1;Port=1;"
                                       "Database=x;Uid=u;PWD=hunter2;"),
                        std::chrono::seconds(5));
    const auto opened = ro.Open();
    ASSERT_FALSE(opened.ok());
    EXPECT_FALSE(opened.error().message.contains(QStringLiteral("hunter2")));
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadOnlyBackstop, test::All_Backends(), test::Backend_Name);

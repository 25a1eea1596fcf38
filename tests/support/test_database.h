#pragma once
// Server databases for tests: the server schema plus rows given as inline SQL, on SQLite over
// ODBC (a file in a fresh temporary folder) or on the PostgreSQL test server over ODBC (a
// database of its own with a unique name, dropped afterwards). Gateway and start-up tests run
// on both backends through a GoogleTest parameter:
//
//   class MyTest : public testing::TestWithParam<kp::test::Backend> {};
//   TEST_P(MyTest, Case) {
//       auto db = kp::test::TestDatabase::Create(GetParam(), "INSERT INTO ...;");
//       if (!db) GTEST_SKIP() << db.error().message.toStdString();   // no PostgreSQL server
//       ... (*db)->Connect_String() ...
//   }
//   INSTANTIATE_TEST_SUITE_P(Backends, MyTest, kp::test::All_Backends(), kp::test::Backend_Name);
//
// PostgreSQL is reached through KP_TEST_PG, the ODBC connection string of the server without
// a database, which scripts/test exports (scripts/lib/service-postgres.sh).

#include "platform/core/expected.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <ostream>
#include <string>

class QTemporaryDir;

namespace kp::test {

// The Remote kinds are the same databases read through the data service (TestProgram starts
// one in front of the database and connects to it in remote mode).
enum class Backend { Sqlite, Postgres, RemoteSqlite, RemotePostgres };

// "Sqlite", "Postgres", "RemoteSqlite" or "RemotePostgres".
std::string Backend_Text(Backend backend);

// For GoogleTest's messages.
inline void PrintTo(Backend backend, std::ostream* os) { *os << Backend_Text(backend); }

// Both backends, for INSTANTIATE_TEST_SUITE_P.
inline auto All_Backends() { return testing::Values(Backend::Sqlite, Backend::Postgres); }

// Both backends directly and through the data service, for tests that start a TestProgram.
inline auto All_Backends_And_Remote() {
    return testing::Values(Backend::Sqlite, Backend::Postgres, Backend::RemoteSqlite,
                           Backend::RemotePostgres);
}

inline bool Is_Remote(Backend backend) {
    return backend == Backend::RemoteSqlite || backend == Backend::RemotePostgres;
}

// The database engine behind a backend.
inline Backend Storage_Of(Backend backend) {
    if (backend == Backend::RemoteSqlite) return Backend::Sqlite;
    if (backend == Backend::RemotePostgres) return Backend::Postgres;
    return backend;
}

// Backend_Text of the parameter, for test names.
std::string Backend_Name(const testing::TestParamInfo<Backend>& info);

// The ODBC driver name of SQLite 3 as Debian's libsqliteodbc registers it.
inline const QString kSqliteDriver = QStringLiteral("SQLite3");

class TestDatabase {
public:
    // A new database with the schema, then the statements of rows_sql (";"-separated).
    // Fails when PostgreSQL is asked for and KP_TEST_PG is not set (tests then skip), or with
    // the driver's words when a statement fails.
    static Expected<std::unique_ptr<TestDatabase>> Create(Backend backend,
                                                          const QString& rows_sql = {});
    // A new database without any table (for code that writes the schema itself).
    static Expected<std::unique_ptr<TestDatabase>> Create_Empty(Backend backend);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The ODBC connection string of the database (for a Remote kind too): "DRIVER=SQLite3;
    // Database=<file>" or KP_TEST_PG with "Database=<unique name>;".
    const QString& Connect_String() const { return connect_string_; }
    Backend Kind() const { return backend_; }

    // Runs more statements on the database (rows added during a test).
    Status Execute(const QString& sql);

    // PostgreSQL: the connection string of a login of its own that may only SELECT from the
    // schema's tables (the login the README gives the data service), dropped at the end.
    // SQLite has no logins: its own connection string.
    Expected<QString> Reader_Connect_String();

private:
    TestDatabase() = default;
    static Expected<std::unique_ptr<TestDatabase>> Make(Backend backend, bool with_schema,
                                                        const QString& rows_sql);

    Backend backend_ = Backend::Sqlite;
    QString connect_string_;
    QString connection_name_;  // of the write connection
    QString pg_database_;      // PostgreSQL only: dropped at the end
    QString pg_reader_;        // PostgreSQL only: the SELECT-only login, dropped at the end
    std::unique_ptr<QTemporaryDir> folder_;  // SQLite only
};

}  // namespace kp::test

// The service reads the connection string's keys as the ODBC driver manager splits them, and
// tells the engine by the driver it names.

#include "service/connect_string.h"
#include "service/postgres_session.h"

#include <gtest/gtest.h>

using kp::service::ConnectString;
using kp::service::Engine;

// Parses literal connection strings and checks two things read from them: the value under a key
// and the engine derived from the DRIVER value. One string is carried a step further, through
// Postgres_Login_Of, to see its keys come out as PostgreSQL's own parameter names. No database is
// opened.
TEST(ConnectString, KeysInAnyCaseBracedValuesAndEmptyPairs) {
    const ConnectString c(QStringLiteral(
        " DRIVER={PostgreSQL Unicode};;server=db.lan ; PORT=5433;Database=kp;UID=reader;"
        "PWD={p;w}}d};Database=ignored"));
    EXPECT_EQ(c.Engine_Named(), Engine::Postgresql);
    EXPECT_EQ(c.Value(QStringLiteral("Server")), QStringLiteral("db.lan"));
    // Inside braces a semicolon belongs to the value and }} stands for one }, so {p;w}}d} gives
    // p;w}d.
    EXPECT_EQ(c.Value(QStringLiteral("pwd")), QStringLiteral("p;w}d"));
    EXPECT_EQ(c.Value(QStringLiteral("database")), QStringLiteral("kp"));  // the first counts

    const auto login = kp::service::Postgres_Login_Of(c).parameters;
    EXPECT_EQ(login.at(QStringLiteral("host")), QStringLiteral("db.lan"));
    EXPECT_EQ(login.at(QStringLiteral("port")), QStringLiteral("5433"));
    EXPECT_EQ(login.at(QStringLiteral("dbname")), QStringLiteral("kp"));
    EXPECT_EQ(login.at(QStringLiteral("user")), QStringLiteral("reader"));
    EXPECT_EQ(login.at(QStringLiteral("password")), QStringLiteral("p;w}d"));
}

TEST(ConnectString, TheEngineIsTheDriversName) {
    EXPECT_EQ(
        ConnectString(QStringLiteral("DRIVER=SQLite3;Database=/srv/kp/server.db")).Engine_Named(),
        Engine::Sqlite);
    // The driver can be a library's path instead of a registered name, so the engine has to be
    // recognised from the file name at its end.
    EXPECT_EQ(ConnectString(QStringLiteral("Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;"
                                           "Server=h"))
                  .Engine_Named(),
              Engine::Postgresql);
    EXPECT_EQ(ConnectString(QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};Server=h"))
                  .Engine_Named(),
              Engine::Other);
    EXPECT_EQ(ConnectString(QStringLiteral("DRIVER=SQLite3;Database=/srv/kp/server.db"))
                  .Value(QStringLiteral("Database")),
              QStringLiteral("/srv/kp/server.db"));
}

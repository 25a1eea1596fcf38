/*
 * Creates a throwaway database for a test, fills it over ODBC and removes it again in the
 * destructor. Make is the single path behind both Create functions: it prepares a SQLite file or a
 * new PostgreSQL database, opens the write connection, then runs the schema if asked for and the
 * given rows. That connection is found again by name for later statements. The fields record each
 * resource as it comes into being, so the destructor also cleans up after a creation that stopped
 * halfway.
 */
#include "test_database.h"

#include "shared/data/schema/server_schema.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace kp::test {
namespace {

// Adds the separator only where it is lacking: "Driver=X" and "kp_1" give
// "Driver=X;Database=kp_1;". An empty server string gets no leading semicolon.
QString With_Database(QString server, const QString& database) {
    if (!server.isEmpty() && !server.endsWith(QLatin1Char(';'))) server += QLatin1Char(';');
    return server + QStringLiteral("Database=") + database + QLatin1Char(';');
}

// Qt keeps connections in one registry per process, where adding a name twice replaces the earlier
// connection; hence a fresh UUID each time.
QString New_Connection_Name() {
    return QStringLiteral("kp_test_") + QUuid::createUuid().toString(QUuid::Id128);
}

// Runs sql on a connection of its own that is removed again before returning.
Status Run_Once(const QString& connect_string, const QString& sql) {
    const QString name = New_Connection_Name();
    Status status;
    {
        // The inner block ends the life of db before removeDatabase, which must not be called
        // while a handle to the connection exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connect_string);
        if (!db.open())
            status = Error{ErrorCode::QueryFailed, db.lastError().text()};
        else
            status = schema::Execute_Script(db, sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return status;
}

}  // namespace

std::string Backend_Text(Backend backend) {
    switch (backend) {
        case Backend::Sqlite:
            return "Sqlite";
        case Backend::Postgres:
            return "Postgres";
        case Backend::RemoteSqlite:
            return "RemoteSqlite";
        case Backend::RemotePostgres:
            return "RemotePostgres";
    }
    return "Sqlite";
}

std::string Backend_Name(const testing::TestParamInfo<Backend>& info) {
    return Backend_Text(info.param);
}

Expected<std::unique_ptr<TestDatabase>> TestDatabase::Create(Backend backend,
                                                             const QString& rows_sql) {
    return Make(backend, true, rows_sql);
}

Expected<std::unique_ptr<TestDatabase>> TestDatabase::Create_Empty(Backend backend) {
    return Make(backend, false, QString());
}

Expected<std::unique_ptr<TestDatabase>> TestDatabase::Make(Backend backend, bool with_schema,
                                                           const QString& rows_sql) {
    // From here on each early return destroys db, and its destructor undoes what the filled fields
    // name.
    std::unique_ptr<TestDatabase> db(new TestDatabase);
    db->backend_ = backend;
    if (Storage_Of(backend) == Backend::Sqlite) {
        db->folder_ = std::make_unique<QTemporaryDir>();
        if (!db->folder_->isValid())
            return Error{ErrorCode::QueryFailed, QStringLiteral("no temporary folder")};
        db->connect_string_ = QStringLiteral("DRIVER=") + kSqliteDriver +
                              QStringLiteral(";Database=") +
                              db->folder_->filePath(QStringLiteral("server.db"));
    } else {
        const QString server = qEnvironmentVariable("KP_TEST_PG");
        if (server.isEmpty())
            return Error{ErrorCode::QueryFailed,
                         QStringLiteral("KP_TEST_PG is not set: no PostgreSQL test server")};
        // The name has only lower-case letters, digits and underscores, so PostgreSQL's folding of
        // unquoted names leaves it equal to the one in the connection string.
        db->pg_database_ = QStringLiteral("kp_%1_%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
        // CREATE DATABASE has to be sent from a connection to a database that already exists, here
        // "postgres".
        const Status created = Run_Once(With_Database(server, QStringLiteral("postgres")),
                                        QStringLiteral("CREATE DATABASE ") + db->pg_database_);
        if (!created) {
            // Cleared so that the destructor does not try to drop a database that was never
            // created.
            db->pg_database_.clear();
            return created.error();
        }
        db->connect_string_ = With_Database(server, db->pg_database_);
    }

    db->connection_name_ = New_Connection_Name();
    QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), db->connection_name_);
    writer.setDatabaseName(db->connect_string_);
    if (!writer.open()) return Error{ErrorCode::QueryFailed, writer.lastError().text()};
    if (with_schema) {
        if (Status s = schema::Execute_Script(writer, schema::Server_Schema_Sql()); !s)
            return s.error();
    }
    if (Status s = schema::Execute_Script(writer, rows_sql); !s) return s.error();
    return db;
}

Status TestDatabase::Execute(const QString& sql) {
    QSqlDatabase writer = QSqlDatabase::database(connection_name_, false);
    return schema::Execute_Script(writer, sql);
}

// GRANT ON ALL TABLES covers the tables present at that moment, so tables added after the first
// call stay closed to the login. Later calls reuse the role.
Expected<QString> TestDatabase::Reader_Connect_String() {
    if (Storage_Of(backend_) == Backend::Sqlite) return connect_string_;
    if (pg_reader_.isEmpty()) {
        // Roles belong to the whole server, not to one database, so the name carries the
        // database's unique name.
        const QString role = pg_database_ + QStringLiteral("_reader");
        if (Status s = Execute(QStringLiteral("CREATE ROLE %1 LOGIN;"
                                              "GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1")
                                   .arg(role));
            !s)
            return s.error();
        pg_reader_ = role;
    }
    // Each user entry is cut out and its leading separator kept: "Driver=X;Uid=a;Port=1;" becomes
    // "Driver=X;;Port=1;", after which the reader's Uid is appended. That relies on the string
    // ending in a semicolon, as With_Database makes it.
    static const QRegularExpression user(QStringLiteral("(^|;)\\s*(Uid|Username|User)\\s*=[^;]*"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString connect = connect_string_;
    connect.replace(user, QStringLiteral("\\1"));
    return connect + QStringLiteral("Uid=") + pg_reader_ + QLatin1Char(';');
}

TestDatabase::~TestDatabase() {
    // This needs the write connection, so it comes before the close. DROP OWNED takes back the
    // grants; PostgreSQL refuses to drop a role that still holds some.
    if (!pg_reader_.isEmpty())
        (void)Execute(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(pg_reader_));
    if (!connection_name_.isEmpty()) {
        {
            QSqlDatabase writer = QSqlDatabase::database(connection_name_, false);
            writer.close();
        }
        QSqlDatabase::removeDatabase(connection_name_);
    }
    // A database cannot be dropped from a connection to itself, so this goes through "postgres"
    // after the writer is closed. A SQLite folder goes later still, when the members are
    // destroyed.
    if (!pg_database_.isEmpty()) {
        // FORCE: a connection the test left open must not keep the database alive.
        (void)Run_Once(
            With_Database(qEnvironmentVariable("KP_TEST_PG"), QStringLiteral("postgres")),
            QStringLiteral("DROP DATABASE ") + pg_database_ + QStringLiteral(" WITH (FORCE)"));
    }
}

}  // namespace kp::test

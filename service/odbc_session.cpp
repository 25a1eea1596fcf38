/*
 * Runs checked queries through Qt SQL on a named ODBC connection and collects the rows as text
 * within the caller's bounds. Open connects and turns away the engines that are read without ODBC.
 * Run checks the text, opens a transaction, reads the rows through an AnswerMeter and rolls back
 * whatever the outcome. A database failure sets broken_, which is not cleared again, so the owner
 * has to replace the session.
 */
#include "odbc_session.h"

#include "platform/db/odbc_values.h"
#include "platform/db/secret_mask.h"
#include "service/statement_check.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <optional>

namespace kp::service {
namespace {

using platform::Refusal;
using platform::WireError;

QString Dbms_Name(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    // The handle comes as an untyped variant, so its size is checked before it is read as an
    // SQLHDBC. The name is lowered at the end so that Open can search it in one case: "PostgreSQL"
    // becomes "postgresql", which contains "postgres".
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(SQLHDBC)) return {};
    SQLHDBC hdbc = *static_cast<const SQLHDBC*>(handle.constData());
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DBMS_NAME, name, sizeof name, &length))) return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(name)).toLower();
}

QString Next_Connection_Name() {
    // Qt keeps connections in one list for the whole process, and adding a name twice replaces the
    // earlier connection. The counter is atomic so that sessions opened on different threads still
    // get different names.
    static std::atomic<int> counter{0};
    return QStringLiteral("fee-data-service-%1").arg(++counter);
}

}  // namespace

Expected<std::unique_ptr<OdbcSession>, Refusal> OdbcSession::Open(const QString& connect_string,
                                                                  std::chrono::seconds timeout) {
    // Made before db, so that on an early return db is destroyed first and the session's
    // destructor then removes a connection no handle still uses.
    std::unique_ptr<OdbcSession> session(new OdbcSession(Next_Connection_Name()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), session->name_);
    db.setDatabaseName(platform::Qodbc_Database_Name(connect_string));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;"
                                        "SQL_ATTR_LOGIN_TIMEOUT=%1")
                             .arg(timeout.count()));
    // Numbers are fetched as text, so long decimals are not rounded through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open(QString(), QString()))
        return Refusal{WireError::DatabaseError, QStringLiteral("資料庫連線失敗：") +
                                                     platform::Mask_Secrets(db.lastError().text())};
    const QString dbms = Dbms_Name(db);
    if (dbms.contains(QLatin1String("sqlite")) || dbms.contains(QLatin1String("postgres")))
        return Refusal{WireError::DatabaseError,
                       QStringLiteral("SQLite 與 PostgreSQL 的連線字串須以 DRIVER= 指名驅動程式")};
    return session;
}

OdbcSession::~OdbcSession() {
    {
        // The inner block ends this handle before removeDatabase, which must not run while a
        // QSqlDatabase of that name exists. The false keeps the lookup from opening a closed
        // connection.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

RunOutcome OdbcSession::Run(const QString& sql, const AnswerBounds& bounds) {
    if (const Status check = Check_Read_Only_Select(sql); !check)
        return Refusal{WireError::RefusedStatement, check.error().message};
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (!db.transaction()) {
        broken_ = true;
        return Refusal{WireError::DatabaseError, QStringLiteral("資料庫無法開始交易：") +
                                                     platform::Mask_Secrets(db.lastError().text())};
    }

    // The lambda gives each early return the same way out, and it destroys the query, with its
    // open cursor, before the rollback.
    RunOutcome outcome = [&]() -> RunOutcome {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(sql))
            return Refusal{WireError::DatabaseError, platform::Mask_Secrets(q.lastError().text())};
        const QSqlRecord record = q.record();
        QStringList columns;
        for (int i = 0; i < record.count(); ++i) columns.append(record.fieldName(i));
        const std::vector<bool> numeric_columns = platform::Numeric_Columns(record);
        AnswerMeter meter(bounds, columns);
        std::vector<platform::Row> rows;
        // The column names alone may already pass a bound, in which case no row is read.
        bool over = !meter.Fits();
        std::optional<Error> read_error;
        while (!over && q.next()) {
            Expected<platform::Row> row = platform::Fetch_Row_Text(q, numeric_columns);
            if (!row) {
                read_error = row.error();
                break;
            }
            // A row is measured before it is kept, so the one that passes the bound is never
            // stored.
            over = !meter.Add_Row(*row);
            if (!over) rows.push_back(std::move(*row));
        }
        if (over) return meter.Refusal();
        if (read_error) return Refusal{WireError::DatabaseError, read_error->message};
        // next() returns false at the end of the rows and on an error alike; only lastError tells
        // a complete result from one cut short.
        if (q.lastError().isValid())
            return Refusal{WireError::DatabaseError, platform::Mask_Secrets(q.lastError().text())};
        return platform::ResultSet(std::move(columns), std::move(rows));
    }();
    const bool rolled_back = db.rollback();
    // A failed query or rollback may mean the database went away: connect anew next time.
    if (!rolled_back || (!outcome && outcome.error().code == WireError::DatabaseError)) {
        broken_ = true;
        // An earlier refusal keeps its own message; only a successful result is replaced when the
        // rollback fails.
        if (!rolled_back && outcome)
            return Refusal{WireError::DatabaseError, QStringLiteral("資料庫無法結束交易")};
    }
    return outcome;
}

}  // namespace kp::service

#include "read_only_database.h"

#include "platform/db/odbc_values.h"
#include "platform/db/secret_mask.h"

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

Engine Detect_Engine(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(SQLHDBC)) return Engine::Other;
    SQLHDBC hdbc = *static_cast<const SQLHDBC*>(handle.constData());
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DBMS_NAME, name, sizeof name, &length)))
        return Engine::Other;
    const QString dbms = QString::fromLatin1(reinterpret_cast<const char*>(name)).toLower();
    if (dbms.contains(QLatin1String("sqlite"))) return Engine::Sqlite;
    if (dbms.contains(QLatin1String("postgres"))) return Engine::Postgresql;
    return Engine::Other;
}

// The one query that reads back a setting as text; empty on failure.
QString Read_Setting(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0).toString().trimmed().toLower();
}

// Puts the session into its engine's read-only mode and proves it took effect.
bool Make_Session_Read_Only(QSqlDatabase& db, Engine engine, std::chrono::seconds timeout) {
    switch (engine) {
        case Engine::Sqlite: {
            QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 1"));
            return Read_Setting(db, QStringLiteral("PRAGMA query_only")) == QLatin1String("1");
        }
        case Engine::Postgresql: {
            QSqlQuery(db).exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
            QSqlQuery(db).exec(QStringLiteral("SET statement_timeout = %1")
                                   .arg(std::chrono::milliseconds(timeout).count()));
            return Read_Setting(db, QStringLiteral("SHOW default_transaction_read_only")) ==
                   QLatin1String("on");
        }
        case Engine::Other:
            // No read-only session to ask for beyond the ODBC access mode hint; the statement
            // check, the rolled-back transaction and the login's rights remain.
            return true;
    }
    return false;
}

QString Next_Connection_Name() {
    static std::atomic<int> counter{0};
    return QStringLiteral("fee-data-service-%1").arg(++counter);
}

}  // namespace

QString Engine_Name(Engine engine) {
    switch (engine) {
        case Engine::Sqlite: return QStringLiteral("SQLite");
        case Engine::Postgresql: return QStringLiteral("PostgreSQL");
        case Engine::Other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

ReadOnlyDatabase::ReadOnlyDatabase(QString connect_string, std::chrono::seconds timeout)
    : connect_string_(std::move(connect_string)), timeout_(timeout), name_(Next_Connection_Name()) {}

ReadOnlyDatabase::~ReadOnlyDatabase() { Close(); }

void ReadOnlyDatabase::Close() {
    if (QSqlDatabase::contains(name_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    open_ = false;
}

std::variant<Engine, Refusal> ReadOnlyDatabase::Open() {
    if (open_) return engine_;
    Close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
    db.setDatabaseName(platform::Qodbc_Database_Name(connect_string_));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;"
                                        "SQL_ATTR_LOGIN_TIMEOUT=%1")
                             .arg(timeout_.count()));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open(QString(), QString())) {
        const QString words = platform::Mask_Secrets(db.lastError().text());
        db = QSqlDatabase();
        Close();
        return Refusal{WireError::DatabaseError, QStringLiteral("資料庫連線失敗：") + words};
    }
    const Engine engine = Detect_Engine(db);
    if (!Make_Session_Read_Only(db, engine, timeout_)) {
        db = QSqlDatabase();
        Close();
        return Refusal{WireError::DatabaseError,
                       QStringLiteral("資料庫連線無法設為唯讀（%1）").arg(Engine_Name(engine))};
    }
    text_entry_ = platform::Whole_Text_Entry(db);
    open_ = true;
    engine_ = engine;
    return engine;
}

std::variant<platform::ResultSet, Refusal> ReadOnlyDatabase::Run(const QString& sql, int max_rows) {
    if (const auto opened = Open(); std::holds_alternative<Refusal>(opened))
        return std::get<Refusal>(opened);
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (!db.transaction()) {
        const QString words = platform::Mask_Secrets(db.lastError().text());
        db = QSqlDatabase();
        Close();
        return Refusal{WireError::DatabaseError, QStringLiteral("資料庫無法開始交易：") + words};
    }

    std::variant<platform::ResultSet, Refusal> outcome;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (const Status run = platform::Execute_Whole(q, sql, text_entry_); !run) {
            outcome = Refusal{WireError::DatabaseError, run.error().message};
        } else {
            const QSqlRecord record = q.record();
            QStringList columns;
            for (int i = 0; i < record.count(); ++i) columns.append(record.fieldName(i));
            const std::vector<bool> numeric_columns = platform::Numeric_Columns(record);
            std::vector<platform::Row> rows;
            bool too_many = false;
            std::optional<Error> read_error;
            while (q.next()) {
                if (static_cast<int>(rows.size()) >= max_rows) {
                    too_many = true;
                    break;
                }
                Expected<platform::Row> row = platform::Fetch_Row_Text(q, numeric_columns);
                if (!row) {
                    read_error = row.error();
                    break;
                }
                rows.push_back(std::move(*row));
            }
            if (too_many) {
                outcome = Refusal{WireError::TooLarge,
                                  QStringLiteral("查詢結果超過 %1 筆的上限").arg(max_rows)};
            } else if (read_error) {
                outcome = Refusal{WireError::DatabaseError, read_error->message};
            } else if (q.lastError().isValid()) {
                outcome = Refusal{WireError::DatabaseError,
                                  platform::Mask_Secrets(q.lastError().text())};
            } else {
                outcome = platform::ResultSet(std::move(columns), std::move(rows));
            }
        }
    }
    const bool rolled_back = db.rollback();
    if (!rolled_back || (std::holds_alternative<Refusal>(outcome) &&
                         std::get<Refusal>(outcome).error == WireError::DatabaseError)) {
        db = QSqlDatabase();
        Close();
        if (!rolled_back && std::holds_alternative<platform::ResultSet>(outcome))
            return Refusal{WireError::DatabaseError, QStringLiteral("資料庫無法結束交易")};
    }
    return outcome;
}

}  // namespace kp::service

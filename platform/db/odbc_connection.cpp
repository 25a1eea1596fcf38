#include "odbc_connection.h"

#include "platform/db/odbc_values.h"
#include "platform/db/secret_mask.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace kp::platform {
namespace {

QString Driver_Words(const QSqlError& error) {
    QString words = error.text().trimmed();
    if (words.isEmpty()) words = QStringLiteral("未知的資料庫錯誤");
    return Mask_Secrets(words);
}

}  // namespace

Expected<std::unique_ptr<OdbcConnection>> OdbcConnection::Open(const QString& connect_string) {
    const QString name = QStringLiteral("kp_odbc_") + QUuid::createUuid().toString(QUuid::Id128);
    std::unique_ptr<OdbcConnection> connection(new OdbcConnection(name));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    if (!db.isValid()) return Error{QStringLiteral("沒有 ODBC 資料庫驅動程式")};
    db.setDatabaseName(Qodbc_Database_Name(connect_string));
    if (!db.open(QString(), QString())) return Error{Driver_Words(db.lastError())};
    connection->text_entry_ = Whole_Text_Entry(db);
    return connection;
}

OdbcConnection::~OdbcConnection() {
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

Expected<ResultSet> OdbcConnection::Run(const QString& sql) {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (Status run = Execute_Whole(query, sql, text_entry_); !run) return run.error();

    const QSqlRecord record = query.record();
    QStringList columns;
    for (int c = 0; c < record.count(); ++c) columns << record.fieldName(c);
    const std::vector<bool> numeric_columns = Numeric_Columns(record);
    std::vector<Row> rows;
    while (query.next()) {
        Expected<Row> row = Fetch_Row_Text(query, numeric_columns);
        if (!row) return row.error();
        rows.push_back(std::move(*row));
    }
    if (query.lastError().isValid()) return Error{Driver_Words(query.lastError())};
    return ResultSet(std::move(columns), std::move(rows));
}

}  // namespace kp::platform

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
    if (!query.exec(sql)) return Error{Driver_Words(query.lastError())};

    const QSqlRecord record = query.record();
    QStringList columns;
    std::vector<bool> decimal_columns;
    for (int c = 0; c < record.count(); ++c) {
        columns << record.fieldName(c);
        decimal_columns.push_back(Is_Decimal_Column(record, c));
    }
    std::vector<Row> rows;
    while (query.next()) {
        Row row;
        row.reserve(static_cast<std::size_t>(record.count()));
        for (int c = 0; c < record.count(); ++c)
            row.push_back(Field_Text(query, c, decimal_columns[static_cast<std::size_t>(c)]));
        rows.push_back(std::move(row));
    }
    if (query.lastError().isValid()) return Error{Driver_Words(query.lastError())};
    return ResultSet(std::move(columns), std::move(rows));
}

}  // namespace kp::platform

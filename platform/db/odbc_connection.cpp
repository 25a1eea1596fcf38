#include "odbc_connection.h"

#include "platform/db/secret_mask.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

namespace kp::platform {
namespace {

QString Driver_Words(const QSqlError& error) {
    QString words = error.text().trimmed();
    if (words.isEmpty()) words = QStringLiteral("未知的資料庫錯誤");
    return Mask_Secrets(words);
}

// QODBC prefixes "DSN=" to any text that names neither DRIVER= nor SERVER=; a string that
// already begins with "DSN=" would reach ODBC as "DSN=DSN=...". Dropping our copy of the
// keyword makes ODBC receive the site's text as written.
QString Qodbc_Database_Name(const QString& connect_string) {
    const bool names_driver = connect_string.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
                              connect_string.contains(QLatin1String("SERVER="), Qt::CaseInsensitive);
    if (!names_driver && connect_string.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        return connect_string.mid(4);
    return connect_string;
}

// "1500.00" -> "1500", "12.50" -> "12.5": exact decimals as the database's own number.
QString Without_Trailing_Zeros(QString text) {
    if (!text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return text;
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    if (text.isEmpty() || text == QLatin1String("-")) text += QLatin1Char('0');
    return text;
}

QString Double_Text(double value) {
    return Without_Trailing_Zeros(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

FieldValue Field_Text(const QSqlQuery& query, int column, bool decimal_column) {
    if (query.isNull(column)) return std::nullopt;
    const QVariant value = query.value(column);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Double_Text(value.toDouble());
    case QMetaType::QString:
        // Under high precision, decimal columns arrive as the driver's text.
        if (decimal_column)
            return Without_Trailing_Zeros(value.toString().trimmed());
        return value.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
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
        decimal_columns.push_back(record.field(c).metaType().id() == QMetaType::Double);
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

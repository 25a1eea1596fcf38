#include "odbc_connection.h"

#include "platform/db/odbc_fetch.h"
#include "platform/db/odbc_values.h"
#include "platform/db/secret_mask.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>

#include <optional>

#include <sql.h>
#include <sqlext.h>

namespace kp::platform {
namespace {

QString Driver_Words(const QSqlError& error) {
    QString words = error.text().trimmed();
    if (words.isEmpty()) words = QStringLiteral("未知的資料庫錯誤");
    return Mask_Secrets(words);
}

QString New_Connection_Name() {
    return QStringLiteral("kp_odbc_") + QUuid::createUuid().toString(QUuid::Id128);
}

Status Open_Database(const QString& name, const QString& connect_string) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    if (!db.isValid()) return Error{QStringLiteral("沒有 ODBC 資料庫驅動程式")};
    db.setDatabaseName(Qodbc_Database_Name(connect_string));
    if (!db.open(QString(), QString())) return Error{Driver_Words(db.lastError())};
    return {};
}

void Close_Database(const QString& name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

template <class Handle>
std::optional<Handle> Odbc_Handle(const QVariant& handle) {
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void*>()) return std::nullopt;
    return static_cast<Handle>(*static_cast<void* const*>(handle.constData()));
}

bool Rereads_Bound_Columns(const QSqlDatabase& db) {
    const auto connection = Odbc_Handle<SQLHDBC>(db.driver()->handle());
    SQLUINTEGER extensions = 0;
    return connection &&
           SQL_SUCCEEDED(SQLGetInfo(*connection, SQL_GETDATA_EXTENSIONS, &extensions,
                                    sizeof(extensions), nullptr)) &&
           (extensions & SQL_GD_BOUND) != 0;
}

// The SQLite driver (by the DRIVER= of the string) and whether the string chooses its
// step mode itself.
bool Names_Sqlite_Driver(const QString& connect_string) {
    for (const QString& pair : connect_string.split(QLatin1Char(';'))) {
        const QString key = pair.section(QLatin1Char('='), 0, 0).trimmed();
        if (key.compare(QLatin1String("StepAPI"), Qt::CaseInsensitive) == 0) return false;
    }
    for (const QString& pair : connect_string.split(QLatin1Char(';'))) {
        const QString key = pair.section(QLatin1Char('='), 0, 0).trimmed();
        if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
            return pair.section(QLatin1Char('='), 1).contains(QLatin1String("sqlite3"),
                                                               Qt::CaseInsensitive);
    }
    return false;
}

}  // namespace

Expected<std::unique_ptr<OdbcConnection>> OdbcConnection::Open(const QString& connect_string) {
    std::unique_ptr<OdbcConnection> connection(
        new OdbcConnection(New_Connection_Name(), connect_string));
    if (Status opened = Open_Database(connection->name_, connect_string); !opened)
        return opened.error();
    const QSqlDatabase db = QSqlDatabase::database(connection->name_, false);
    connection->rereads_bound_ = Rereads_Bound_Columns(db);
    connection->text_entry_ = Whole_Text_Entry(db);
    return connection;
}

OdbcConnection::~OdbcConnection() {
    if (!stream_name_.isEmpty()) Close_Database(stream_name_);
    Close_Database(name_);
}

Status OdbcConnection::Execute(const QString& connection_name, const QString& sql,
                               const RowSink& take, QStringList* columns) {
    QSqlDatabase db = QSqlDatabase::database(connection_name, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (Status run = Execute_Whole(query, sql, text_entry_); !run) return run.error();

    const QSqlRecord record = query.record();
    if (columns)
        for (int c = 0; c < record.count(); ++c) *columns << record.fieldName(c);
    const auto statement = Odbc_Handle<SQLHSTMT>(query.result()->handle());
    if (!statement) return Error{QStringLiteral("無法讀取資料庫欄位")};
    return Fetch_Rows(*statement, Numeric_Columns(record), rereads_bound_, take);
}

Expected<ResultSet> OdbcConnection::Run(const QString& sql) {
    QStringList columns;
    std::vector<Row> rows;
    const Status read = Execute(
        name_, sql,
        [&rows](RowView fields) -> Status {
            Row row;
            row.reserve(fields.size());
            for (const FieldView& field : fields)
                row.push_back(field.null ? FieldValue{} : FieldValue{field.text.toString()});
            rows.push_back(std::move(row));
            return {};
        },
        &columns);
    if (!read) return read.error();
    return ResultSet(std::move(columns), std::move(rows));
}

const QString& OdbcConnection::Stream_Connection() {
    if (!stream_tried_) {
        stream_tried_ = true;
        if (Names_Sqlite_Driver(connect_string_)) {
            // StepAPI=1: the driver steps the engine row by row instead of collecting the
            // whole result first. Without the twin the streams still run, held by the driver.
            const QString name = New_Connection_Name();
            QString step_mode = connect_string_;
            if (!step_mode.endsWith(QLatin1Char(';'))) step_mode += QLatin1Char(';');
            if (Open_Database(name, step_mode + QStringLiteral("StepAPI=1")))
                stream_name_ = name;
            else
                QSqlDatabase::removeDatabase(name);
        }
    }
    return stream_name_.isEmpty() ? name_ : stream_name_;
}

Status OdbcConnection::Stream(const QString& sql, const RowSink& take) {
    return Execute(Stream_Connection(), sql, take, nullptr);
}

}  // namespace kp::platform

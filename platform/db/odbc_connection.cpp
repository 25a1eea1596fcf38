/*
 * Opens a database through Qt's QODBC driver and then runs statements directly on the ODBC handle
 * beneath it. Open first finds out how the driver rereads columns and passes text, because
 * New_Statement hands those findings to the statements it allocates. Run collects rows through the
 * one kept statement, while Stream allocates a statement for each call, for SQLite on a twin
 * connection where one could be opened. Connections are held by name and looked up in Qt's
 * registry, and their statements have to be freed before they close.
 */
#include "odbc_connection.h"

#include "platform/db/in_process_sqlite.h"
#include "platform/db/odbc_values.h"
#include "platform/db/secret_mask.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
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
    // Qt's registry is shared by the process, and adding a name that is already in it replaces
    // that connection, so each name is unique.
    return QStringLiteral("kp_odbc_") + QUuid::createUuid().toString(QUuid::Id128);
}

// After a failure the name may still be registered, and removing it is left to the caller: Open
// does it through the destructor, Stream_Connection directly.
Status Open_Database(const QString& name, const QString& connect_string) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    if (!db.isValid())
        return Error{ErrorCode::ConnectionFailed, QStringLiteral("沒有 ODBC 資料庫驅動程式")};
    db.setDatabaseName(Qodbc_Database_Name(connect_string));
    if (!db.open(QString(), QString()))
        return Error{ErrorCode::ConnectionFailed, Driver_Words(db.lastError())};
    return {};
}

void Close_Database(const QString& name) {
    {
        // This copy has to be gone before removeDatabase, which warns of a connection still in use
        // otherwise; hence the inner block. The false keeps the lookup from opening the database.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

template <class Handle>
std::optional<Handle> Odbc_Handle(const QVariant& handle) {
    // The variant holds the handle itself as a void*, so constData points to the pointer and is
    // read through once more. A driver with another handle type gives nullopt.
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void*>()) return std::nullopt;
    return static_cast<Handle>(*static_cast<void* const*>(handle.constData()));
}

// A driver that does not answer counts as unable, and its fields are then read one by one without
// binding.
bool Rereads_Bound_Columns(const QSqlDatabase& db) {
    const auto connection = Odbc_Handle<SQLHDBC>(db.driver()->handle());
    SQLUINTEGER extensions = 0;
    return connection &&
           SQL_SUCCEEDED(SQLGetInfo(*connection, SQL_GETDATA_EXTENSIONS, &extensions,
                                    sizeof(extensions), nullptr)) &&
           (extensions & SQL_GD_BOUND) != 0;
}

// The SQLite driver, by the DRIVER= of the string.
bool Names_Sqlite_Driver(const QString& connect_string) {
    for (const QString& pair : connect_string.split(QLatin1Char(';'))) {
        const QString key = pair.section(QLatin1Char('='), 0, 0).trimmed();
        // The first DRIVER pair decides. "Driver={SQLite3 ODBC Driver};Database=a.db" splits into
        // two pairs, and the value of the first contains the name in another case.
        if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
            return pair.section(QLatin1Char('='), 1)
                .contains(QLatin1String("sqlite3"), Qt::CaseInsensitive);
    }
    return false;
}

// Whether the string chooses the SQLite driver's step mode itself.
bool Chooses_Step_Mode(const QString& connect_string) {
    for (const QString& pair : connect_string.split(QLatin1Char(';'))) {
        const QString key = pair.section(QLatin1Char('='), 0, 0).trimmed();
        // The key alone counts, so StepAPI=0 also keeps the twin from being opened.
        if (key.compare(QLatin1String("StepAPI"), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

}  // namespace

Expected<std::unique_ptr<OdbcConnection>> OdbcConnection::Open(const QString& connect_string) {
    // Has to come before Open_Database, which may start the engine.
    if (Names_Sqlite_Driver(connect_string)) Configure_In_Process_Sqlite();
    // Made before the database is opened, so that its destructor removes the registered name when
    // a later step fails.
    std::unique_ptr<OdbcConnection> connection(
        new OdbcConnection(New_Connection_Name(), connect_string));
    if (Status opened = Open_Database(connection->name_, connect_string); !opened)
        return opened.error();
    // Declared after connection and so destroyed before it: on an early return no copy is left
    // when the destructor removes the database.
    const QSqlDatabase db = QSqlDatabase::database(connection->name_, false);
    connection->rereads_bound_ = Rereads_Bound_Columns(db);
    connection->text_entry_ = Whole_Text_Entry(db);
    // Narrow reading is tried only where statements go in as UTF-8 too; otherwise the fields stay
    // UTF-16.
    if (connection->text_entry_ == TextEntry::Narrow_Utf8 && Reads_Utf8_Narrowly(db))
        connection->field_encoding_ = FieldEncoding::Utf8;
    Expected<std::unique_ptr<OdbcStatement>> statement =
        connection->New_Statement(connection->name_);
    if (!statement) return statement.error();
    connection->statement_ = std::move(statement).value();
    return connection;
}

OdbcConnection::~OdbcConnection() {
    statement_.reset();  // before the connection it belongs to
    if (!stream_name_.isEmpty()) Close_Database(stream_name_);
    Close_Database(name_);
}

Expected<std::unique_ptr<OdbcStatement>> OdbcConnection::New_Statement(
    const QString& connection_name) {
    const QSqlDatabase db = QSqlDatabase::database(connection_name, false);
    const auto connection = Odbc_Handle<SQLHDBC>(db.driver()->handle());
    if (!connection) return Error{ErrorCode::QueryFailed, QStringLiteral("無法準備資料庫指令")};
    // The twin gets the findings made on the main connection, as both use the same driver.
    return OdbcStatement::Allocate(*connection, rereads_bound_, field_encoding_);
}

Expected<ResultSet> OdbcConnection::Run(const QString& sql) {
    QStringList columns;
    std::vector<Row> rows;
    const Status read = statement_->Run(
        sql, text_entry_,
        [&rows](RowView fields) -> Status {
            Row row;
            row.reserve(fields.size());
            // The views point into fetch buffers that the next row overwrites, so each text is
            // copied here.
            for (const FieldView& field : fields)
                row.push_back(field.null ? FieldValue{} : FieldValue{field.text.toString()});
            rows.push_back(std::move(row));
            return {};
        },
        &columns);
    // Rows read before the failure are dropped with it.
    if (!read) return read.error();
    return ResultSet(std::move(columns), std::move(rows));
}

const QString& OdbcConnection::Stream_Connection() {
    if (!stream_tried_) {
        // Set before the attempt, so that a twin that cannot be opened is not tried again at each
        // stream.
        stream_tried_ = true;
        if (Names_Sqlite_Driver(connect_string_) && !Chooses_Step_Mode(connect_string_)) {
            // StepAPI=1: the driver steps the engine row by row instead of collecting the
            // whole result first. Without the twin the streams still run, held by the driver.
            const QString name = New_Connection_Name();
            QString step_mode = connect_string_;
            // "Driver=SQLite3;Database=a.db" becomes "Driver=SQLite3;Database=a.db;StepAPI=1".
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
    // A handle of its own, freed at the end: the SQLite driver's step mode lets go of the
    // engine's statement, and with it the read lock on the file, only then. It also leaves the
    // connection's handle free for the queries take may run.
    Expected<std::unique_ptr<OdbcStatement>> statement = New_Statement(Stream_Connection());
    if (!statement) return statement.error();
    return (*statement)->Run(sql, text_entry_, take, nullptr);
}

}  // namespace kp::platform

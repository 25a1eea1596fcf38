#pragma once
// The direct connection to the server database: one ODBC connection through Qt SQL's QODBC
// driver, opened with the site's connection string exactly as connect.TXT gives it and an
// empty user name and password. Run fetches all the rows of a query forward-only into a
// client-side ResultSet; Stream hands them over one at a time and holds none.

#include "platform/core/expected.h"
#include "platform/db/odbc_statement.h"
#include "platform/db/odbc_text_entry.h"
#include "platform/db/query_source.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kp::platform {

class OdbcConnection final : public QuerySource {
public:
    // Opens the connection. Fails with the driver's words (password masked) when the driver
    // or the database cannot be reached.
    static Expected<std::unique_ptr<OdbcConnection>> Open(const QString& connect_string);

    ~OdbcConnection() override;
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Runs sql and returns every row: numbers as decimal text ("1500", "12.5"), Null as
    // std::nullopt. Fails with the driver's words (password masked). Every Run uses one
    // statement handle kept for the connection.
    Expected<ResultSet> Run(const QString& sql) override;

    // Runs sql and hands each row to take as it is fetched. The SQLite driver would otherwise
    // hold the whole result at execute time, so for it a second connection in its step mode
    // serves the streams; it types computed columns as text there, so a computed number may
    // keep its trailing zeros ("1300.0"): read numbers by their value. Other drivers stream
    // on the connection itself.
    Status Stream(const QString& sql, const RowSink& take) override;

private:
    OdbcConnection(QString name, QString connect_string)
        : name_(std::move(name)), connect_string_(std::move(connect_string)) {}

    Expected<std::unique_ptr<OdbcStatement>> New_Statement(const QString& connection_name);
    // The connection the streams run on: the SQLite driver's step-mode twin, opened at the
    // first stream, else this connection.
    const QString& Stream_Connection();

    QString name_;            // of the QSqlDatabase registered for this connection alone
    QString connect_string_;  // may hold a password: never shown or logged
    QString stream_name_;     // of the step-mode twin, once opened
    bool stream_tried_ = false;
    bool rereads_bound_ = false;  // the driver reads a bound column again (SQL_GD_BOUND)
    TextEntry text_entry_ = TextEntry::Wide;  // how its driver reads statement text whole
    FieldEncoding field_encoding_ = FieldEncoding::Utf16;  // how it gives texts back
    std::unique_ptr<OdbcStatement> statement_;             // kept for every Run
};

}  // namespace kp::platform

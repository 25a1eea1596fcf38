#pragma once
// The direct connection to the server database: one ODBC connection through Qt SQL's QODBC
// driver, opened with the site's connection string exactly as connect.TXT gives it and an
// empty user name and password. Every query fetches all its rows forward-only into a
// client-side ResultSet.

#include "platform/core/expected.h"
#include "platform/db/odbc_text_entry.h"
#include "platform/db/query_source.h"

#include <QString>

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
    // std::nullopt. Fails with the driver's words (password masked).
    Expected<ResultSet> Run(const QString& sql) override;

private:
    explicit OdbcConnection(QString name) : name_(std::move(name)) {}

    QString name_;  // of the QSqlDatabase registered for this connection alone
    TextEntry text_entry_ = TextEntry::Wide;  // how its driver reads statement text whole
};

}  // namespace kp::platform

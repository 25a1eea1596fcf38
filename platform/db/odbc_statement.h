#pragma once
// One ODBC statement handle of a connection, which runs one statement after another and reads
// their rows itself. QSqlQuery would allocate, set up and free a handle and build a QSqlRecord
// of every column for each statement, which for a lookup of one row costs as much as the
// engine's own work.

#include "platform/core/expected.h"
#include "platform/db/odbc_fetch.h"
#include "platform/db/odbc_text_entry.h"
#include "platform/db/row_view.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace kp::platform {

class OdbcStatement {
public:
    // A statement handle on connection (an SQLHDBC). rereads_bound: the driver can read a
    // bound column again (SQL_GD_BOUND); encoding: how it gives texts.
    static Expected<std::unique_ptr<OdbcStatement>> Allocate(void* connection, bool rereads_bound,
                                                             FieldEncoding encoding);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // Runs sql (so that the driver reads it whole, by entry), hands each row to take as it is
    // fetched and the result's column names to columns, when given. A statement without a
    // result has no rows. The cursor is closed however it ends, so the handle is ready for the
    // next statement and the engine holds nothing of this one.
    Status Run(const QString& sql, TextEntry entry, const RowSink& take, QStringList* columns);

private:
    OdbcStatement(void* handle, bool rereads_bound, FieldEncoding encoding)
        : handle_(handle), rereads_bound_(rereads_bound), encoding_(encoding) {}
    // The numeric flag (by the type the driver describes) and, when names, the name of every
    // column of the executed statement.
    Status Describe(std::vector<bool>& numeric, QStringList* names);

    void* handle_;  // SQLHSTMT
    bool rereads_bound_;
    FieldEncoding encoding_;
    std::vector<bool> numeric_;  // of the current result; kept to spare an allocation a run
    FetchBuffers room_;          // where its rows are read, kept for the same reason
};

}  // namespace kp::platform

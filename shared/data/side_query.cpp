/*
 * Runs one query beside the gateway's own and hands over its rows once. The constructor either
 * starts a thread or stores a deferred task that yields nothing; Rows waits for that future, and
 * nothing there sends the same SQL through the gateway. An error of the query itself is returned
 * as it is, without a second run.
 */
#include "side_query.h"

#include "platform/db/odbc_connection.h"
#include "shared/data/gateway.h"
#include "shared/data/program_context.h"

#include <QtGlobal>

#include <system_error>

namespace kp {
namespace {

using Rows = std::vector<platform::Row>;

// Nothing when no connection of its own could be opened.
std::optional<Expected<Rows>> Run_On_Own_Connection(const QString& connect_string,
                                                    const QString& sql) {
    Expected<std::unique_ptr<platform::OdbcConnection>> connection =
        platform::OdbcConnection::Open(connect_string);
    if (!connection) return std::nullopt;
    Expected<platform::ResultSet> result = (*connection)->Run(sql);
    if (!result) return Expected<Rows>(result.error());
    return Expected<Rows>(result->Rows());
}

Expected<Rows> Run_Through_Gateway(QString sql) {
    QueryReader reader;
    if (const Status opened = reader.Open(sql); !opened) return opened.error();
    return reader.Rows().Rows();
}

}  // namespace

SideQuery::SideQuery(QString sql) : sql_(std::move(sql)) {
    const ProgramContext& context = Context();
    if (context.Connect_Mode == ConnectMode::Direct) {
        try {
            // async copies both texts for the new thread, which therefore never reads the shared
            // context.
            rows_ =
                std::async(std::launch::async, Run_On_Own_Connection, context.Connect_String, sql_);
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the query waits for the gateway.
        }
    }
    // The deferred task keeps the future valid, so Rows needs no separate case for a query not
    // started.
    rows_ = std::async(std::launch::deferred, [] { return std::optional<Rows_Read>(); });
}

Expected<Rows> SideQuery::Rows() {
    Q_ASSERT_X(rows_.valid(), "SideQuery::Rows", "the rows are asked for once");
    std::optional<Rows_Read> read = rows_.get();
    if (read) return std::move(*read);
    return Run_Through_Gateway(sql_);
}

}  // namespace kp

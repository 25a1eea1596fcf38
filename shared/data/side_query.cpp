#include "side_query.h"

#include "platform/db/odbc_connection.h"
#include "shared/data/gateway.h"
#include "shared/data/program_context.h"

#include <QtGlobal>

namespace kp {
namespace {

using Rows = std::vector<platform::Row>;

Expected<Rows> Run_On_Own_Connection(const QString& connect_string, const QString& sql) {
    Expected<std::unique_ptr<platform::OdbcConnection>> connection =
        platform::OdbcConnection::Open(connect_string);
    if (!connection) return connection.error();
    Expected<platform::ResultSet> result = (*connection)->Run(sql);
    if (!result) return result.error();
    return result->Rows();
}

Expected<Rows> Run_Through_Gateway(QString sql) {
    QueryReader reader;
    if (const Status opened = reader.Open(sql); !opened) return opened.error();
    return reader.Rows().Rows();
}

}  // namespace

SideQuery::SideQuery(QString sql) {
    const ProgramContext& context = Context();
    if (context.Connect_Mode == ConnectMode::Direct)
        rows_ = std::async(std::launch::async, Run_On_Own_Connection, context.Connect_String,
                           std::move(sql));
    else
        rows_ = std::async(std::launch::deferred, Run_Through_Gateway, std::move(sql));
}

Expected<Rows> SideQuery::Rows() {
    Q_ASSERT_X(rows_.valid(), "SideQuery::Rows", "the rows are asked for once");
    return rows_.get();
}

}  // namespace kp

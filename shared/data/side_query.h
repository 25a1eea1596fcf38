#pragma once
// A query of few rows that runs while the gateway's own queries go on, so that a slow one
// costs no time of its own. In direct mode it has a connection of its own to Connect_String,
// opened, read and closed in a thread of its own, as a Qt SQL connection serves only the
// thread that opened it; its rows never touch the shared result set. In remote mode, whose
// one HTTP client serves one request at a time, it runs through the gateway when its rows are
// asked for. When its own connection cannot be had (a server that allows a login one
// connection, no thread to spare) it too runs through the gateway when its rows are asked for.

#include "platform/core/expected.h"
#include "platform/db/result_set.h"

#include <QString>

#include <future>
#include <optional>
#include <vector>

namespace kp {

class SideQuery {
public:
    // Starts sql in direct mode; in any other mode it waits for Rows.
    explicit SideQuery(QString sql);
    // Waits for a started query to end, whether or not its rows were asked for.
    ~SideQuery() = default;
    SideQuery(const SideQuery&) = delete;
    SideQuery& operator=(const SideQuery&) = delete;

    // The rows, once: those of the started query when it ends, else run through the gateway
    // now, which then must be free (R3). Fails with the layer's words, as Open_Query does.
    Expected<std::vector<platform::Row>> Rows();

private:
    using Rows_Read = Expected<std::vector<platform::Row>>;
    QString sql_;
    // Nothing when the query is still to be run through the gateway.
    std::future<std::optional<Rows_Read>> rows_;
};

}  // namespace kp

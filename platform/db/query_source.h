#pragma once
// Where the gateway's queries go: the direct ODBC connection or the remote data service.
// Both answer a read-only SQL text with all its rows, or with the error that stopped it.

#include "platform/core/expected.h"
#include "platform/db/result_set.h"
#include "platform/db/row_view.h"

namespace kp::platform {

class QuerySource {
public:
    virtual ~QuerySource() = default;
    // Runs one SQL text and returns every row. Errors carry the driver's or the service's
    // words with any password masked.
    virtual Expected<ResultSet> Run(const QString& sql) = 0;

    // Runs one SQL text and hands its rows to take as they arrive, holding none of them;
    // fails as Run does, or with take's error. This one holds the whole result of Run and
    // walks it; a source that can read row by row does so instead.
    virtual Status Stream(const QString& sql, const RowSink& take);
};

}  // namespace kp::platform

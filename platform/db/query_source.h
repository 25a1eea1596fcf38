#pragma once
// Where the gateway's queries go: the direct ODBC connection or the remote data service.
// Both answer a read-only SQL text with all its rows, or with the error that stopped it.

#include "platform/core/expected.h"
#include "platform/db/result_set.h"

namespace kp::platform {

class QuerySource {
public:
    virtual ~QuerySource() = default;
    // Runs one SQL text and returns every row. Errors carry the driver's or the service's
    // words with any password masked.
    virtual Expected<ResultSet> Run(const QString& sql) = 0;
};

}  // namespace kp::platform

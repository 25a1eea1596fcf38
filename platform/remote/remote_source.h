#pragma once
// The remote business object: a QuerySource that sends an already signed SQL text (and the
// site's access key) to the data service and returns its rows as a result set with the same
// reading operations as the direct mode. Cheap to make per query; the HTTP client behind it
// (and its open connection) is shared between the queries of one program.

#include "platform/db/query_source.h"
#include "platform/remote/http_client.h"

#include <QString>

#include <memory>

namespace kp::platform {

class RemoteSource : public QuerySource {
public:
    RemoteSource(std::shared_ptr<HttpClient> client, QString address, QString access_key);

    // Runs the signed text on the service. Fails with the transport's words when no answer
    // came, or with the service's refusal ("遠端資料服務拒絕查詢（bad_signature）：...").
    Expected<ResultSet> Run(const QString& signed_sql) override;

private:
    std::shared_ptr<HttpClient> client_;
    QString address_;
    QString access_key_;
};

}  // namespace kp::platform

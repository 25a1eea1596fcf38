/*
 * Posts the signed text with the access key and sorts the answer into rows, a refusal from the
 * service, or a bare HTTP status.
 */
#include "remote_source.h"

#include "platform/remote/wire_protocol.h"

namespace kp::platform {

RemoteSource::RemoteSource(std::shared_ptr<HttpClient> client, QString address, QString access_key)
    : client_(std::move(client)),
      address_(std::move(address)),
      access_key_(std::move(access_key)) {}

Expected<ResultSet> RemoteSource::Run(const QString& signed_sql) {
    const auto response = client_->Post(address_, Encode_Request({signed_sql, access_key_}));
    if (!response) return response.error();
    if (response->status == 200) return Decode_Result(response->body);
    // Tried for any status but 200; a body that is no such refusal, say a gateway's HTML page,
    // falls through to the status message.
    if (const auto refusal = Decode_Error(response->body))
        return Error{
            Client_Error_Code(refusal->code),
            QStringLiteral("遠端資料服務拒絕查詢（%1）：%2").arg(refusal->code, refusal->message)};
    return Error{ErrorCode::QueryFailed, QStringLiteral("遠端資料服務 %1 回應 HTTP %2")
                                             .arg(Display_Address(address_))
                                             .arg(response->status)};
}

}  // namespace kp::platform

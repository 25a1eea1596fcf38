#pragma once
// The messages between the remote client and the data service (docs/remote-protocol.md):
// JSON in UTF-8, each carrying the protocol version. A request holds the signed SQL text and
// the access key; an answer holds the column names and the rows, every value a text as the
// database gave it or null; a refusal holds an error code (with its HTTP status) and words.

#include "platform/core/expected.h"
#include "platform/db/result_set.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kp::platform {

inline constexpr int kProtocolVersion = 1;

struct QueryRequest {
    QString signed_sql;
    QString access_key;  // empty: none sent
};

enum class WireError {
    Malformed,           // 400: not a request of this protocol
    UnsupportedVersion,  // 400: a version this service does not speak
    BadAccessKey,        // 401: access key missing or wrong
    BadSignature,        // 403: signature missing or not that of the text
    TooLarge,            // 413: request body or answer over the service's limit
    RefusedStatement,    // 422: not a single read-only SELECT
    DatabaseError,       // 500: the database could not be reached or refused the query
};

// The code word of an error on the wire ("bad_signature"...) and its HTTP status.
QString Error_Code(WireError error);
int Http_Status(WireError error);

// Why the service answers a request with an error instead of rows: the error of every layer
// of the service, its code the protocol's.
struct Refusal {
    WireError code;
    QString message;
};

// What a refusal with this code word is to the client: too_large TooLarge, database_error
// QueryFailed, any other (a code of a later version too) Refused.
ErrorCode Client_Error_Code(const QString& code);

QByteArray Encode_Request(const QueryRequest& request);
// The request in body, or the refusal (Malformed or UnsupportedVersion) that answers it.
Expected<QueryRequest, Refusal> Decode_Request(const QByteArray& body);

QByteArray Encode_Result(const ResultSet& result);
// The bytes Encode_Result writes for a result of these columns without rows, and for one row
// (plus a comma before every row but the first): an answer can so be bounded while its rows
// are read, before they are all held.
qsizetype Encoded_Result_Size(const QStringList& columns);
qsizetype Encoded_Row_Size(const Row& row);
// The result set of an answer; fails when the answer is not one of this protocol.
Expected<ResultSet> Decode_Result(const QByteArray& body);

QByteArray Encode_Error(WireError error, const QString& message);

struct ErrorAnswer {
    QString code;
    QString message;
};
// The code and words of an error answer; nullopt when the body is not one.
std::optional<ErrorAnswer> Decode_Error(const QByteArray& body);

}  // namespace kp::platform

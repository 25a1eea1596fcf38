#pragma once
// One request of the data service from body to answer, in the order that keeps the database
// out of reach of anything unchecked: the request is read, the access key compared (in
// constant time), the signature recomputed over the text, and only then is the text given to
// the read-only connection, which admits it only as a single SELECT of the schema's tables.

#include "platform/remote/signature.h"
#include "service/read_only_database.h"

#include <QByteArray>
#include <QString>

namespace kp::service {

struct ServiceSecrets {
    platform::SignKey sign_key{};
    platform::SignRule rule;
    QString access_key;  // empty: the site has none, and none is asked for
};

struct Answer {
    int status = 200;
    QByteArray body;
    QString outcome;  // "ok" or the error code: what the log line says
    int rows = 0;
};

// The answer to one request body; never throws, never lets an unchecked text reach db.
Answer Answer_Query(const QByteArray& body, const ServiceSecrets& secrets,
                    const AnswerBounds& bounds, ReadOnlyDatabase& db);

// Whether two secrets are equal, in time that depends on neither their contents nor lengths.
bool Same_Secret(const QString& given, const QString& expected);

}  // namespace kp::service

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
    QByteArray access_key_digest;  // Secret_Digest of the site's key; empty: none is asked for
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

// What a secret is compared by, made once for the site's key: comparing digests hides the
// length as well as the contents.
QByteArray Secret_Digest(const QString& secret);

// Whether given is the secret of expected_digest, in time that depends on neither their
// contents nor lengths.
bool Same_Secret(const QString& given, const QByteArray& expected_digest);

}  // namespace kp::service

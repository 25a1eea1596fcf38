/*
 * Takes one request through a row of gates, each of which returns through Refuse on failure, so a
 * later step can rely on the earlier ones. It keeps no state: secrets, bounds and database come
 * from the caller.
 */
#include "query_handler.h"

#include "platform/remote/wire_protocol.h"

#include <QCryptographicHash>

namespace kp::service {
namespace {

using platform::Refusal;
using platform::WireError;

// The same code gives the HTTP status, the body and the outcome for the log, so the three can't
// disagree.
Answer Refuse(const Refusal& refusal) {
    return Answer{platform::Http_Status(refusal.code),
                  platform::Encode_Error(refusal.code, refusal.message),
                  platform::Error_Code(refusal.code), 0};
}

}  // namespace

QByteArray Secret_Digest(const QString& secret) {
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
}

bool Same_Secret(const QString& given, const QByteArray& expected_digest) {
    const QByteArray a = Secret_Digest(given);
    // Also keeps the loop below from reading past a shorter expected_digest.
    if (a.size() != expected_digest.size()) return false;  // digests have one length
    unsigned char difference = 0;
    // Collects differing bits with no early exit: one unequal byte anywhere leaves difference
    // nonzero.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ expected_digest[i]);
    return difference == 0;
}

Answer Answer_Query(const QByteArray& body, const ServiceSecrets& secrets,
                    const AnswerBounds& bounds, ReadOnlyDatabase& db) {
    const auto decoded = platform::Decode_Request(body);
    if (!decoded) return Refuse(decoded.error());
    const platform::QueryRequest& request = *decoded;

    // With no digest configured, a key the client sends is ignored.
    if (!secrets.access_key_digest.isEmpty()) {
        if (request.access_key.isEmpty())
            return Refuse({WireError::BadAccessKey, QStringLiteral("缺少存取金鑰")});
        if (!Same_Secret(request.access_key, secrets.access_key_digest))
            return Refuse({WireError::BadAccessKey, QStringLiteral("存取金鑰不對")});
    }

    // Only the text this returns goes on to db, not the signed form from the request.
    const auto sql =
        platform::Verify_Signed_Text(request.signed_sql, secrets.sign_key, secrets.rule);
    if (!sql) return Refuse({WireError::BadSignature, QStringLiteral("查詢的簽章不對或缺少簽章")});

    // The session has counted the answer's bytes as it read the rows: it fits.
    const auto result = db.Run(*sql, bounds);
    if (!result) return Refuse(result.error());
    const platform::ResultSet& rows = *result;
    return Answer{200, platform::Encode_Result(rows), QStringLiteral("ok"), rows.RecordCount()};
}

}  // namespace kp::service

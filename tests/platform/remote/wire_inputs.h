#pragma once
// Decodes one body as a request, as a result and as an error answer, and checks what must
// hold for any bytes a peer sends: what is accepted reads the same once encoded again, and the
// sizes an answer is bounded by are those of its encoding. Shared by the seeded random test
// and the libFuzzer entry point; a broken property is reported through the callback.

#include "platform/remote/wire_protocol.h"

#include <QByteArray>

#include <functional>

namespace kp::fuzz {

using Failure = std::function<void(const char* property)>;

inline void Exercise_Request_Body(const QByteArray& body, const Failure& fail) {
    const auto decoded = platform::Decode_Request(body);
    if (!decoded.ok()) {
        if (decoded.error().code != platform::WireError::Malformed &&
            decoded.error().code != platform::WireError::UnsupportedVersion)
            fail("a request is refused as malformed or of another version only");
        return;
    }
    const auto again = platform::Decode_Request(platform::Encode_Request(*decoded));
    if (!again.ok() || again->signed_sql != decoded->signed_sql ||
        again->access_key != decoded->access_key)
        fail("an accepted request reads the same once encoded again");
}

inline void Exercise_Result_Body(const QByteArray& body, const Failure& fail) {
    const auto decoded = platform::Decode_Result(body);
    if (!decoded.ok()) return;
    for (const platform::Row& row : decoded->Rows())
        if (static_cast<qsizetype>(row.size()) != decoded->Columns().size())
            fail("every row of a result is as long as its columns");
    const QByteArray encoded = platform::Encode_Result(*decoded);
    qsizetype measured = platform::Encoded_Result_Size(decoded->Columns());
    for (const platform::Row& row : decoded->Rows()) measured += platform::Encoded_Row_Size(row);
    measured += std::max<qsizetype>(0, decoded->RecordCount() - 1);
    if (measured != encoded.size()) fail("a result's measured size is that of its encoding");
    const auto again = platform::Decode_Result(encoded);
    if (!again.ok() || again->Columns() != decoded->Columns() || again->Rows() != decoded->Rows())
        fail("an accepted result reads the same once encoded again");
}

inline void Exercise_Error_Body(const QByteArray& body, const Failure& fail) {
    const auto decoded = platform::Decode_Error(body);
    if (!decoded) return;
    const auto again = platform::Decode_Error(
        platform::Encode_Error(platform::WireError::Malformed, decoded->message));
    if (!again || again->message != decoded->message)
        fail("an error's words read the same once encoded again");
}

inline void Exercise_Body(const QByteArray& body, const Failure& fail) {
    Exercise_Request_Body(body, fail);
    Exercise_Result_Body(body, fail);
    Exercise_Error_Body(body, fail);
}

}  // namespace kp::fuzz

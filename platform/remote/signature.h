#pragma once
// The keyed signature that goes before every SQL text sent to the remote data service, and the
// signing key read from Enc.rpt. Client and service both sign through these functions, so the
// two sides cannot drift apart. The weights and the folding of double-byte codes are a shared
// secret like the key: they come from settings (see sign_settings.h), never from code alone.

#include "platform/core/expected.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace kp::platform {

inline constexpr int kSignKeyLength = 20;
inline constexpr int kSignatureDigits = 10;

using SignKey = std::array<std::int16_t, kSignKeyLength>;  // index 0 is key character 1
using SignWeights = std::array<std::int64_t, 8>;

// How a negative character code (a double-byte character) is made non-negative.
enum class SignFold {
    Unsigned,  // the code read as an unsigned 16-bit value: c + 65536
    Absolute,  // -c
    Low15,     // the low 15 bits: c & 0x7FFF
};

struct SignRule {
    SignWeights weights{};
    SignFold fold = SignFold::Unsigned;
};

// The code of one UTF-16 unit in code page 950 as a signed 16-bit value: single-byte
// characters give 0..255, double-byte characters (lead byte first) give negative values, a
// character the code page lacks (and each half of a surrogate pair) gives the code of "?".
std::int16_t Ansi_Code(QChar c);

// The signing key of a key text: its first 20 characters after padding with blanks.
SignKey Make_Sign_Key(const QString& key_text);

// What Enc.rpt holds: line 1 the signing key, line 2 (may be absent) the access key.
struct EncKeys {
    SignKey sign_key{};
    QString access_key;
};
EncKeys Parse_Enc_Lines(const QStringList& lines);

// Fails, saying why, when the key and the rule protect nothing: a key of blanks or NUL
// characters only (an empty line 1 of Enc.rpt gives 20 blanks), weights all 0, or a key and
// weights whose every product is 0, so that every text gets the same signature.
Status Check_Sign_Secrets(const SignKey& key, const SignRule& rule);

// The 10-digit signature of sql: the last 10 digits of the weighted sum of its character
// codes, with leading zeros. The sum is exact for any text length.
QString Signature(const QString& sql, const SignKey& key, const SignRule& rule);

// The signed text: signature immediately followed by sql.
QString Sign_Text(const QString& sql, const SignKey& key, const SignRule& rule);

// The SQL text of a signed text whose signature matches; nullopt when the text does not start
// with 10 digits or the digits are not the signature of the rest. Compares in constant time.
std::optional<QString> Verify_Signed_Text(const QString& signed_text, const SignKey& key,
                                          const SignRule& rule);

}  // namespace kp::platform

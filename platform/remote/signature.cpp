/*
 * Signs a text by summing each character's code page value times a weight and a key code chosen by
 * its position, and keeping the last ten decimal digits of the sum. Signing puts those digits
 * before the text; verifying splits them off, computes them again from the rest and compares, so
 * both sides need the same key, weights and fold. Signing does not check the secrets itself: that
 * is left to a separate call of Check_Sign_Secrets.
 */
#include "signature.h"

#include "platform/core/codepage.h"

#include <algorithm>

namespace kp::platform {
namespace {

__extension__ typedef __int128 Wide;

// Maps a negative code to a non-negative one. For bytes A4 40 the code is -23488: Unsigned gives
// 42048, Absolute 23488, Low15 9280.
std::int64_t Fold(std::int64_t code, SignFold fold) {
    switch (fold) {
        case SignFold::Unsigned:
            return code + 65536;
        case SignFold::Absolute:
            return -code;
        case SignFold::Low15:
            return code & 0x7FFF;
    }
    return code + 65536;
}

using SignatureDigits = std::array<char16_t, kSignatureDigits>;

// The signature's digits, written where the signed text needs them, without a text of their own.
SignatureDigits Signature_Digits(QStringView sql, const SignKey& key, const SignRule& rule) {
    // Position i is weighted by weights[i % 8] * key[i % 20]: the products repeat every 40.
    constexpr std::size_t kPeriod = 40;
    std::array<std::int64_t, kPeriod> product{};
    for (std::size_t i = 0; i < kPeriod; ++i)
        product[i] = rule.weights[i % 8] * key[i % kSignKeyLength];
    // A term is at most 2^16 (code) * 2^31 (weight) * 2^15 (key) = 2^62, so the sum of any
    // text a QString can hold stays far inside 128 bits: it is kept exactly, with no division
    // per character.
    Wide sum = 0;
    // Positions count from 1, so the first character takes product[1], and product[0] is first
    // used at the 40th. With weight 3 and key code 66 at index 1, "A" alone gives 65 * 3 * 66 =
    // 12870, signed as "0000012870".
    for (qsizetype i = 1; i <= sql.size(); ++i) {
        const char16_t u = sql[i - 1].unicode();
        std::int64_t code = u < 0x80 ? u : Ansi_Code(QChar(u));
        if (code < 0) code = Fold(code, rule.fold);
        sum += static_cast<Wide>(code) * product[static_cast<std::size_t>(i) % kPeriod];
    }
    // The digits are those of the absolute value, as a negative sum written with a leading "-"
    // and cut to its last 10 characters shows.
    constexpr std::int64_t kModulus = 10'000'000'000;
    auto value = static_cast<std::int64_t>((sum < 0 ? -sum : sum) % kModulus);
    SignatureDigits digits{};
    for (int i = kSignatureDigits - 1; i >= 0; --i, value /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<char16_t>(u'0' + value % 10);
    return digits;
}

}  // namespace

std::int16_t Ansi_Code(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return static_cast<std::int16_t>(u);
    // The signature passes one UTF-16 unit at a time, so a character outside the basic plane
    // counts as two "?".
    if (c.isSurrogate()) return '?';
    const QByteArray bytes = codepage::To_Cp950(QString(c));
    if (bytes.size() == 1) return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[0]));
    if (bytes.size() == 2) {
        const auto word = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                                     static_cast<unsigned char>(bytes[1]));
        // A lead byte of 0x80 or more makes the result negative, which is what Fold acts on.
        return static_cast<std::int16_t>(word);
    }
    return '?';
}

SignKey Make_Sign_Key(const QString& key_text) {
    // This padding is enough even for an empty key; characters past the 20th are ignored.
    const QString padded = key_text + QString(kSignKeyLength, QLatin1Char(' '));
    SignKey key{};
    for (int j = 0; j < kSignKeyLength; ++j)
        key[static_cast<std::size_t>(j)] = Ansi_Code(padded[j]);
    return key;
}

EncKeys Parse_Enc_Lines(const QStringList& lines) {
    EncKeys keys;
    // value() gives an empty text for an absent line, so this never fails; an empty first line
    // becomes all blanks, which Check_Sign_Secrets refuses.
    keys.sign_key = Make_Sign_Key(lines.value(0));
    keys.access_key = lines.value(1);
    return keys;
}

Status Check_Sign_Secrets(const SignKey& key, const SignRule& rule) {
    if (std::all_of(key.begin(), key.end(), [](std::int16_t c) { return c == 0 || c == ' '; }))
        return Error{ErrorCode::BadInput,
                     QStringLiteral("Enc.rpt 第 1 行的簽章金鑰是空的或只有空白、NUL 字元")};
    if (std::all_of(rule.weights.begin(), rule.weights.end(),
                    [](std::int64_t w) { return w == 0; }))
        return Error{ErrorCode::BadInput, QStringLiteral("sign_weights 的權重全是 0")};
    // Position i is weighted by weights[i % 8] * key[i % 20]: the pattern repeats every 40.
    bool any = false;
    // Both can hold non-zero values that never meet: i % 8 and i % 20 are both even or both odd,
    // so weights only at even indices and key codes only at odd ones give nothing but zeros.
    for (std::size_t i = 0; i < 40 && !any; ++i)
        any = rule.weights[i % 8] * key[i % kSignKeyLength] != 0;
    if (!any)
        return Error{
            ErrorCode::BadInput,
            QStringLiteral("簽章金鑰與 sign_weights 的乘積全是 0，每段文字的簽章都會相同")};
    return {};
}

QString Signature(const QString& sql, const SignKey& key, const SignRule& rule) {
    const SignatureDigits digits = Signature_Digits(sql, key, rule);
    return QString(reinterpret_cast<const QChar*>(digits.data()), kSignatureDigits);
}

QString Sign_Text(const QString& sql, const SignKey& key, const SignRule& rule) {
    const SignatureDigits digits = Signature_Digits(sql, key, rule);
    QString signed_text;
    signed_text.reserve(kSignatureDigits + sql.size());
    signed_text.append(reinterpret_cast<const QChar*>(digits.data()), kSignatureDigits);
    signed_text.append(sql);
    return signed_text;
}

std::optional<QString> Verify_Signed_Text(const QString& signed_text, const SignKey& key,
                                          const SignRule& rule) {
    if (signed_text.size() < kSignatureDigits) return std::nullopt;
    for (int i = 0; i < kSignatureDigits; ++i) {
        const char16_t u = signed_text[i].unicode();
        if (u < '0' || u > '9') return std::nullopt;
    }
    const QStringView sql = QStringView(signed_text).mid(kSignatureDigits);
    const SignatureDigits expected = Signature_Digits(sql, key, rule);
    // Differences are gathered over all ten digits without an early exit, so the time taken does
    // not show where the first mismatch was.
    char16_t difference = 0;
    for (int i = 0; i < kSignatureDigits; ++i)
        difference |=
            static_cast<char16_t>(expected[static_cast<std::size_t>(i)] ^ signed_text[i].unicode());
    if (difference != 0) return std::nullopt;
    return sql.toString();
}

}  // namespace kp::platform

/*
 * Builds settings by starting from the defaults and overwriting what the lines name. The lines
 * first become a key map, which refuses unknown and repeated keys; then the rule and the timeout
 * go through their own parsers. The first error ends the work, so no half-read settings come back.
 */
#include "remote_settings.h"

#include <QRegularExpression>

#include <limits>

namespace kp::platform {

SignRule Default_Sign_Rule() {
    return SignRule{SignWeights{7, 3, 11, 5, 13, 2, 17, 19}, SignFold::Unsigned};
}

Expected<SignRule> Parse_Sign_Rule(const KeyValues& values) {
    SignRule rule = Default_Sign_Rule();
    if (const auto it = values.find(QStringLiteral("sign_weights")); it != values.end()) {
        static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
        // Blanks and commas mix freely and empty parts are dropped: "7, 3 11" gives three parts. A
        // key present with no value gives none, so it fails rather than meaning the default.
        const QStringList parts = it->second.split(separators, Qt::SkipEmptyParts);
        const Error bad{ErrorCode::BadInput, QStringLiteral("sign_weights 必須是 8 個整數")};
        if (parts.size() != static_cast<qsizetype>(rule.weights.size())) return bad;
        for (std::size_t i = 0; i < rule.weights.size(); ++i) {
            bool ok = false;
            const qlonglong w = parts[static_cast<qsizetype>(i)].toLongLong(&ok);
            // The text must fit 64 bits to parse and 32 to pass. The narrower bound keeps a weight
            // times a 16-bit key code within 2^46, so the 64-bit products in signature.cpp cannot
            // overflow.
            if (!ok || w < std::numeric_limits<std::int32_t>::min() ||
                w > std::numeric_limits<std::int32_t>::max())
                return bad;
            rule.weights[i] = w;
        }
    }
    if (const auto it = values.find(QStringLiteral("sign_fold")); it != values.end()) {
        const QString fold = it->second.toLower();
        if (fold == QLatin1String("unsigned"))
            rule.fold = SignFold::Unsigned;
        else if (fold == QLatin1String("absolute"))
            rule.fold = SignFold::Absolute;
        else if (fold == QLatin1String("low15"))
            rule.fold = SignFold::Low15;
        else
            return Error{ErrorCode::BadInput,
                         QStringLiteral("sign_fold 必須是 unsigned、absolute 或 low15")};
    }
    return rule;
}

Expected<std::chrono::seconds> Parse_Seconds(const QString& key, const QString& text) {
    bool ok = false;
    const int seconds = text.toInt(&ok);
    // Text such as "30s" or "1.5" leaves ok false, and the message names the key without its text.
    if (!ok || seconds < 1 || seconds > 3600)
        return Error{ErrorCode::BadInput, key + QStringLiteral(" 必須是 1 到 3600 之間的秒數")};
    return std::chrono::seconds(seconds);
}

Expected<RemoteSettings> Parse_Remote_Settings(const QStringList& lines) {
    // A key looked up below must also be in this list, or its line is refused as unknown.
    const auto values =
        Parse_Key_Values(lines, {QStringLiteral("sign_weights"), QStringLiteral("sign_fold"),
                                 QStringLiteral("timeout"), QStringLiteral("ca_file")});
    if (!values) return values.error();
    RemoteSettings settings;
    const auto rule = Parse_Sign_Rule(*values);
    if (!rule) return rule.error();
    settings.rule = *rule;
    if (const auto it = values->find(QStringLiteral("timeout")); it != values->end()) {
        const auto timeout = Parse_Seconds(QStringLiteral("timeout"), it->second);
        if (!timeout) return timeout.error();
        settings.timeout = *timeout;
    }
    if (const auto it = values->find(QStringLiteral("ca_file")); it != values->end())
        settings.ca_file = it->second;
    return settings;
}

}  // namespace kp::platform

#include "amounts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace kp {
namespace {

bool Is_Skipped_Blank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// The digits of a whole, finite, non-negative double, written exactly. Below 2^64 (every
// amount a school meets) the value is a 64-bit whole number as it is, written without printf.
using DigitBuffer = std::array<char, 400>;  // DBL_MAX has 309 digits

// The same into buffer, answering how many there are.
std::size_t Whole_Digits(double whole, DigitBuffer& buffer) {
    if (whole < 18446744073709551616.0) {
        const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                                static_cast<std::uint64_t>(whole));
        (void)error;
        return static_cast<std::size_t>(end - buffer.data());
    }
    const int n = std::snprintf(buffer.data(), buffer.size(), "%.0f", whole);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::string Whole_Digits(double whole) {
    DigitBuffer buffer;
    return std::string(buffer.data(), Whole_Digits(whole, buffer));
}

}  // namespace

namespace {

// The value of a plain whole number ("1500", "-200"), the form nearly every number from the
// server takes, without building a text for from_chars; nullopt for any other text. Fifteen
// digits are exact in a double.
std::optional<double> Plain_Whole_Number(QStringView text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) ++i;
    if (i == text.size() || text.size() - i > 15) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    if (value == 0) return 0.0;  // "-0" is plain zero
    return static_cast<double>(negative ? -value : value);
}

}  // namespace

double Numeric_Value(QStringView text) {
    if (const auto whole = Plain_Whole_Number(text)) return *whole;
    std::string number;  // sign, digits and at most one point, as from_chars reads them
    bool negative = false;
    bool signed_yet = false;
    bool point_yet = false;
    bool digits_yet = false;
    bool nonzero_whole = false;
    for (QChar c : text) {
        if (Is_Skipped_Blank(c)) continue;
        if (!signed_yet && !digits_yet && !point_yet && (c == u'+' || c == u'-')) {
            negative = c == u'-';
            signed_yet = true;
            continue;
        }
        signed_yet = true;
        if (c >= u'0' && c <= u'9') {
            if (!point_yet && c != u'0') nonzero_whole = true;
            number.push_back(static_cast<char>(c.unicode()));
            digits_yet = true;
        } else if (c == u'.' && !point_yet) {
            number.push_back('.');
            point_yet = true;
        } else {
            break;
        }
    }
    if (!digits_yet) return 0.0;
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Too large for a double, or too small to tell from zero.
        value = nonzero_whole ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (value == 0.0) return 0.0;  // "-0" is plain zero
    return negative ? -value : value;
}

double Round_Half_Even(double value) {
    if (!std::isfinite(value)) return value;
    const double floor = std::floor(value);
    const double fraction = value - floor;  // exact: both share the binary exponent range
    if (fraction < 0.5) return floor;
    if (fraction > 0.5) return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::optional<std::int32_t> Round_Amount(double value) {
    const double whole = Round_Half_Even(value);
    if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
          whole <= std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(whole);
}

std::optional<std::int32_t> Amount_Value(const QString& text) {
    return Round_Amount(Numeric_Value(text));
}

char* Put_Amount_Text(char* out, double value) {
    const double whole = Round_Half_Even(value);
    if (!std::isfinite(whole)) {
        constexpr std::string_view kNotANumber = "#NUM!";
        return std::copy(kNotANumber.begin(), kNotANumber.end(), out);
    }
    if (whole == 0.0) return out;
    if (whole < 0) *out++ = '-';
    const double magnitude = std::fabs(whole);
    if (magnitude < 18446744073709551616.0) {
        // Below 2^64 the digits are made from the last, a separator before every third.
        std::array<char, 32> text;
        char* first = text.data() + text.size();
        auto rest = static_cast<std::uint64_t>(magnitude);
        for (int in_group = 0;; ++in_group) {
            if (in_group == 3) {
                *--first = ',';
                in_group = 0;
            }
            *--first = static_cast<char>('0' + rest % 10);
            rest /= 10;
            if (rest == 0) break;
        }
        return std::copy(first, text.data() + text.size(), out);
    }
    DigitBuffer digits;
    const std::size_t count = Whole_Digits(magnitude, digits);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) *out++ = ',';
        *out++ = digits[i];
    }
    return out;
}

QString Format_Amount(double value) {
    std::array<char, kAmountTextMax> text;
    const char* end = Put_Amount_Text(text.data(), value);
    return end == text.data() ? QString() : QString::fromLatin1(text.data(), end - text.data());
}

QString To_Chinese_Amount(double amount) {
    const double whole = Round_Half_Even(amount);
    if (!(whole >= 0.0 && whole < 1e12)) return {};
    std::string digits = Whole_Digits(whole);
    digits.insert(0, 12 - digits.size(), '0');
    if (whole == 0.0) return QStringLiteral("零元");

    static constexpr std::array<char16_t, 12> kUnits = {u'仟', u'佰', u'拾', u'億', u'仟', u'佰',
                                                        u'拾', u'萬', u'仟', u'佰', u'拾', u'元'};
    static constexpr std::array<char16_t, 10> kDigits = {u'零', u'壹', u'貳', u'參', u'肆',
                                                         u'伍', u'陸', u'柒', u'捌', u'玖'};
    size_t first = 0;
    while (digits[first] == '0') ++first;

    QString words;
    bool zero_pending = false;
    for (size_t i = first; i < digits.size(); ++i) {
        const int digit = digits[i] - '0';
        const QChar unit(kUnits[i]);
        if (digit != 0) {
            words.append(QChar(kDigits[static_cast<size_t>(digit)])).append(unit);
            zero_pending = false;
        } else if (unit == u'元' || unit == u'萬' || unit == u'億') {
            words.append(unit);
            zero_pending = false;
        } else {
            if (!zero_pending) words.append(u'零');
            zero_pending = true;
        }
    }
    words.replace(QStringLiteral("零元"), QStringLiteral("元"));
    words.replace(QStringLiteral("零萬"), QStringLiteral("萬"));
    words.replace(QStringLiteral("零億"), QStringLiteral("億"));
    return words;
}

}  // namespace kp

/*
 * Converts, formats and checks year-months and dates as digit text, mostly by cutting it at fixed
 * places. Conversions remove slashes, turn only the year into a number, shift it by 1911 and join
 * the untouched rest back on. The date check alone builds a real calendar day, and it leaves its
 * verdict in a process-wide flag as well as in the return value.
 */
#include "roc_calendar.h"

#include "shared/base/amounts.h"
#include "shared/base/text_helpers.h"

#include <QDate>

#include <cmath>
#include <cstdio>
#include <optional>

namespace kp {
namespace {

constexpr int kRocOffset = 1911;

// value as a whole number with at least min_digits digits ("00" → 5 as "05", -5 as "-05");
// nullopt when value is not finite.
std::optional<QString> Whole_Text(double value, int min_digits) {
    const double whole = Round_Half_Even(value);
    if (!std::isfinite(whole)) return std::nullopt;
    char buffer[400];  // DBL_MAX has 309 digits
    // fabs keeps the sign out of the padded width, so min_digits counts digits alone; the sign
    // goes in front afterwards.
    std::snprintf(buffer, sizeof buffer, "%0*.0f", min_digits, std::fabs(whole));
    QString text = QString::fromLatin1(buffer);
    if (whole < 0) text.prepend(u'-');
    return text;
}

// The Western-to-ROC conversion shared by year-months and dates.
QString To_Roc(const QString& text, qsizetype min_length) {
    const QString s = Trim_Blanks(Strip_Slash(text));
    if (s.size() < min_length) return {};
    // Four characters cannot form an infinite number, so the optional always holds a value here.
    // "2024/03" arrives as "202403": 2024 - 1911 = 113, then "03" is added unchecked.
    return *Whole_Text(Numeric_Value(s.left(4)) - kRocOffset, 2) + s.mid(4);
}

bool All_Digits(const QString& s) {
    for (QChar c : s) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

}  // namespace

QString To_Roc_YM(const QString& text) { return To_Roc(text, 4); }

QString To_Roc_Date(const QString& text) { return To_Roc(text, 5); }

QString To_West_YM(const QString& text) {
    const QString trimmed = Trim_Blanks(text);
    // Slashes count towards these four characters: "9/01" passes and gives "192001", while "901"
    // gives empty text.
    if (trimmed.size() < 4) return {};
    const QString s = Strip_Slash(trimmed);
    if (s.size() < 2) return {};
    const auto year = Whole_Text(Numeric_Value(s.left(s.size() - 2)) + kRocOffset, 4);
    // The year part has no length limit, so a very long run of digits can reach infinity; this
    // turns it into empty text.
    if (!year) return {};
    return *year + s.right(2);
}

QString Format_Roc_YM(const QString& text) {
    QString s = Strip_Slash(text);
    if (Byte_Len(s) == 5 && s.startsWith(u'0')) s.remove(0, 1);
    // Measured again, because dropping the zero moves a five-digit text to the four-digit case.
    switch (Byte_Len(s)) {
        case 4:
            return s.left(2) + u'/' + s.mid(2, 2);
        case 5:
            return s.left(3) + u'/' + s.mid(3, 2);
        case 6:
            return s.left(4) + u'/' + s.mid(4, 2);
        default:
            return s;
    }
}

QString Format_Roc_Date(const QString& text) {
    if (Trim_Blanks(text).isEmpty()) return text;
    QString s = Strip_Slash(text);
    if (Byte_Len(s) == 7 && s.startsWith(u'0')) s.remove(0, 1);
    qsizetype year_length = 0;
    switch (Byte_Len(s)) {
        case 6:
            year_length = 2;
            break;
        case 7:
            year_length = 3;
            break;
        case 8:
            year_length = 4;
            break;
        default:
            return {};
    }
    return s.left(year_length) + u'/' + s.mid(year_length, 2) + u'/' + s.mid(year_length + 2, 2);
}

bool Is_Valid_YM(const QString& text) {
    const qsizetype length = Byte_Len(text);
    if (length <= 2) return false;
    // The slash may stay in: for "113/03" this reads "113/", and the number ends at the slash. In
    // "113/3" the last two characters are "/3", which read as month 0 and fail.
    const double year = Numeric_Value(text.left(length - 2));
    const double month = Numeric_Value(text.right(2));
    return year >= 1 && month >= 1 && month <= 12;
}

QString& Date_Error() {
    static QString flag = QStringLiteral("N");
    return flag;
}

bool Check_Roc_Date(const QString& text) {
    // Set to failure first, so that every early return below leaves "Y" behind; only the last step
    // clears it.
    Date_Error() = QStringLiteral("Y");
    const QString s = Strip_Slash(text);
    if ((s.size() != 6 && s.size() != 7) || !All_Digits(s)) return false;
    // Month and day take the last four digits, which leaves two or three for the year.
    const qsizetype year_length = s.size() - 4;
    const int year = s.left(year_length).toInt();
    const int month = s.mid(year_length, 2).toInt();
    const int day = s.mid(year_length + 2, 2).toInt();
    // Out-of-range months and days roll over as calendar arithmetic does; only a date that
    // reads back as typed is valid.
    const QDate date = QDate(year + kRocOffset, 1, 1).addMonths(month - 1).addDays(day - 1);
    // "1130230" rolls over to 1 March and reads back as "1130301", so it fails. "0930115" fails
    // too, since year 93 is written back with two digits.
    const QString back =
        *Whole_Text(date.year() - kRocOffset, 2) + QStringLiteral("%1%2")
                                                       .arg(date.month(), 2, 10, QChar(u'0'))
                                                       .arg(date.day(), 2, 10, QChar(u'0'));
    if (back != s) return false;
    Date_Error() = QStringLiteral("N");
    return true;
}

}  // namespace kp

#pragma once
// The few text helpers start-up and the gateway need, until the shared ones land.

#include <QString>

namespace kp::interim {

inline QString Trim_Blanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == QLatin1Char(' ')) ++first;
    while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

// The part of text before the first delimiter; text keeps what follows it (or becomes empty).
inline QString Split_Token(QString& text, const QString& delimiter) {
    const qsizetype at = text.indexOf(delimiter);
    if (at < 0) {
        QString whole = text;
        text.clear();
        return whole;
    }
    QString token = text.left(at);
    text.remove(0, at + delimiter.size());
    return token;
}

// The leading sign, digits and decimal point of text, blanks skipped; 0 when there is none.
inline double Numeric_Value(const QString& text) {
    QString number;
    bool point = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) continue;
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && number.isEmpty()) {
            number += c;
        } else if (c.isDigit() && c.unicode() < 128) {
            number += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

}  // namespace kp::interim

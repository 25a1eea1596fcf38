#pragma once
// Lets GoogleTest show a QString as its text (long ones cut short) in failure messages and in
// the names of parameterised cases, instead of its bytes.

#include <QString>

#include <ostream>
#include <string>

// Control characters are escaped so that test names stay on one line.
inline std::string Shown(const QString& text) {
    constexpr qsizetype kShown = 24;
    QString shown;
    for (QChar c : text.left(kShown)) {
        if (c.unicode() < 0x20) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        } else {
            shown += c;
        }
    }
    std::string out = '"' + shown.toStdString() + '"';
    if (text.size() > kShown) out += " (" + std::to_string(text.size()) + " characters)";
    return out;
}

inline void PrintTo(const QString& text, std::ostream* out) { *out << Shown(text); }

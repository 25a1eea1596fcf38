// Formula texts: building and reading the name='value' form.

#include "platform/report/formula.h"

namespace kp::report {

QString Formula_Text(const QString& name, const QString& value) {
    QString literal = value;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return name + QStringLiteral("='") + literal + QLatin1Char('\'');
}

Expected<Formula> Parse_Formula(const QString& text) {
    // The first = ends the name, so the value may hold more of them.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    auto fail = [&](const QString& why) {
        // Both texts go in by one arg call, so a %2 typed in the formula is not taken for a
        // placeholder.
        return Error{ErrorCode::BadInput, QStringLiteral("公式「%1」格式錯誤：%2").arg(text, why)};
    };
    if (eq < 0) return fail(QStringLiteral("缺少 ="));
    Formula formula;
    formula.name = text.left(eq).trimmed();
    if (formula.name.isEmpty()) return fail(QStringLiteral("缺少公式名稱"));
    const QString rest = text.mid(eq + 1).trimmed();
    if (!rest.startsWith(QLatin1Char('\''))) return fail(QStringLiteral("值要以單引號括起來"));
    qsizetype i = 1;
    bool closed = false;
    while (i < rest.size()) {
        // A quote followed by another stands for one quote in the value, a single one closes the
        // literal: t='it''s' gives it's.
        if (rest[i] == QLatin1Char('\'')) {
            if (i + 1 < rest.size() && rest[i + 1] == QLatin1Char('\'')) {
                formula.value += QLatin1Char('\'');
                i += 2;
                continue;
            }
            closed = true;
            ++i;
            break;
        }
        formula.value += rest[i++];
    }
    if (!closed) return fail(QStringLiteral("單引號沒有結束"));
    // rest was trimmed, so i stops short of its end only when something other than blanks follows
    // the closing quote.
    if (i != rest.size()) return fail(QStringLiteral("引號之後還有文字"));
    return formula;
}

}  // namespace kp::report

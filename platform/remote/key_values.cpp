/*
 * Reads settings lines in one pass and stops at the first bad one, so a caller gets a whole map or
 * an error, never part of one.
 */
#include "key_values.h"

namespace kp::platform {

Expected<KeyValues> Parse_Key_Values(const QStringList& lines, const QStringList& known_keys) {
    KeyValues values;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QString where = QStringLiteral("第 %1 行").arg(n + 1);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) return Error{ErrorCode::BadInput, where + QStringLiteral("沒有「=」")};
        const QString key = line.left(equals).trimmed().toLower();
        if (!known_keys.contains(key, Qt::CaseInsensitive))
            return Error{ErrorCode::BadInput, where + QStringLiteral("的設定名稱不認得：") + key};
        if (values.count(key) != 0)
            return Error{ErrorCode::BadInput, where + QStringLiteral("重複設定：") + key};
        // The first "=" splits the line, so "a = b=c" gives "b=c"; nothing after it stores an
        // empty value, which still counts as given.
        values[key] = line.mid(equals + 1).trimmed();
    }
    return values;
}

}  // namespace kp::platform

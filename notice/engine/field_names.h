#pragma once
// Names of the numbered fields of the work tables: AMT_1, AMT_DESC_1, FEE_REMK_01, ...,
// with the suffix of the A4 table's second and third notice.

#include <QString>

namespace kp::notice {

inline QString Amount_Field(int n, const QString& suffix = {}) {
    return QStringLiteral("AMT_%1").arg(n) + suffix;
}
inline QString Description_Field(int n, const QString& suffix = {}) {
    return QStringLiteral("AMT_DESC_%1").arg(n) + suffix;
}
inline QString Message_Field(int n, const QString& suffix = {}) {
    return QStringLiteral("FEE_REMK_%1").arg(n, 2, 10, QLatin1Char('0')) + suffix;
}

}  // namespace kp::notice

/*
 * Spells the number in base 26 without a zero: 53 gives A, then 2 gives B, so "BA".
 */
#include "excel_columns.h"

namespace kp::query {

QString Get_Excel_Col(std::int16_t column) {
    if (column < 1 || column > 256) return {};
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

}  // namespace kp::query

#pragma once
// The amount matrix of a receivable table as the text file shows its cells, for comparing
// with a table of texts.

#include "query/engine/receivable_table.h"

#include <QString>

#include <vector>

namespace kp::test {

using AmountTexts = std::vector<std::vector<QString>>;

inline AmountTexts Amount_Texts(const query::AmountMatrix& amounts) {
    AmountTexts texts(amounts.Students(), std::vector<QString>(amounts.Kinds()));
    for (std::size_t n = 0; n < amounts.Students(); ++n)
        for (std::size_t m = 0; m < amounts.Kinds(); ++m) texts[n][m] = amounts.Text(n, m);
    return texts;
}

}  // namespace kp::test

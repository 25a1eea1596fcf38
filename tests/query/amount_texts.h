#pragma once
// The student rows and the amount matrix of a receivable table as the text file shows their
// cells, for comparing with tables of texts; a student list made of rows.

#include "query/engine/receivable_table.h"

#include <QString>

#include <array>
#include <initializer_list>
#include <vector>

namespace kp::test {

using AmountTexts = std::vector<std::vector<QString>>;

inline AmountTexts Amount_Texts(const query::AmountMatrix& amounts) {
    AmountTexts texts(amounts.Students(), std::vector<QString>(amounts.Kinds()));
    for (std::size_t n = 0; n < amounts.Students(); ++n)
        for (std::size_t m = 0; m < amounts.Kinds(); ++m) texts[n][m] = amounts.Text(n, m);
    return texts;
}

// The seven columns of a student row as shown.
using ShownRow = std::array<QString, query::kStudentColumns>;

inline ShownRow Shown(const query::StudentRow& row) {
    ShownRow shown;
    for (int c = 0; c < query::kStudentColumns; ++c) shown[c] = row.Text(c);
    return shown;
}

inline std::vector<ShownRow> Shown(const query::StudentList& rows) {
    std::vector<ShownRow> shown;
    for (std::size_t n = 0; n < rows.Count(); ++n) shown.push_back(Shown(rows.Row(n)));
    return shown;
}

inline query::StudentList Student_List(std::initializer_list<query::StudentRow> rows) {
    query::StudentList list;
    for (const query::StudentRow& row : rows) list.Add(row);
    return list;
}

}  // namespace kp::test

/*
 * Turns the chosen options into a builder and a row limit, and counts rows with the same test that
 * the walk over the grid applies, so the count and the walk agree.
 */
#include "notice_inputs.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kp::notice {

int Count_Print_Rows(const std::vector<GridRow>& rows) {
    return static_cast<int>(std::count_if(
        rows.begin(), rows.end(), [](const GridRow& row) { return row.Counts_For_Printing(); }));
}

NoticeBuilder Builder_For(const PrintedFormOptions& o) {
    // The first match wins: with the starting options, optTYPE_4 and optTYPE_II_2 are both true
    // and the answer is ThreePart. Special is reached only when the whole first group is off.
    if (o.optTYPE_5 || o.optTYPE_1) return NoticeBuilder::Envelope;
    if (o.optTYPE_2) return NoticeBuilder::A4;
    if (o.optTYPE_3 || o.optTYPE_4) return NoticeBuilder::ThreePart;
    if (o.optTYPE_II_1 || o.optTYPE_II_2) return NoticeBuilder::Special;
    return NoticeBuilder::None;
}

int Max_Print_Count(const PrintedFormOptions& options) {
    constexpr int most_sort_no = std::numeric_limits<std::int16_t>::max();
    return Builder_For(options) == NoticeBuilder::A4 ? most_sort_no - 1 : most_sort_no;
}

QString Too_Many_Students_Message(int print_count, int most) {
    return QStringLiteral("選取的學生太多（%1 位），一次最多只能列印 %2 位，請分批列印。")
        .arg(print_count)
        .arg(most);
}

}  // namespace kp::notice

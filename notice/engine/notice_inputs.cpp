#include "notice_inputs.h"

#include <algorithm>

namespace kp::notice {

std::int16_t Count_Print_Rows(const std::vector<GridRow>& rows) {
    return static_cast<std::int16_t>(std::count_if(
        rows.begin(), rows.end(), [](const GridRow& row) { return row.Counts_For_Printing(); }));
}

NoticeBuilder Builder_For(const PrintedFormOptions& o) {
    if (o.optTYPE_5 || o.optTYPE_1) return NoticeBuilder::Envelope;
    if (o.optTYPE_2) return NoticeBuilder::A4;
    if (o.optTYPE_3 || o.optTYPE_4) return NoticeBuilder::ThreePart;
    if (o.optTYPE_II_1 || o.optTYPE_II_2) return NoticeBuilder::Special;
    return NoticeBuilder::None;
}

}  // namespace kp::notice

// The extent of a page's content against the sheet.

#include "platform/report/page_fit.h"

#include <algorithm>
#include <climits>

namespace kp::report {

PageOverflow Page_Overflow(const ReportTemplate& layout, const Margins& margins) {
    if (layout.elements.empty()) return {};
    // The extent of one band, in twips from the content area's corner.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const Element& e : layout.elements) {
        // A line runs from (x, y) by (width, height), which may be negative.
        left = std::min({left, e.x, e.x + e.width});
        right = std::max({right, e.x, e.x + e.width});
        top = std::min({top, e.y, e.y + e.height});
        bottom = std::max({bottom, e.y, e.y + e.height});
    }
    // The other bands of the page lie further by their step.
    const int last = std::max(0, layout.records_per_page - 1);
    const int dx = last * layout.record_dx, dy = last * layout.record_dy;
    left += std::min(0, dx);
    right += std::max(0, dx);
    top += std::min(0, dy);
    bottom += std::max(0, dy);

    PageOverflow overflow;
    overflow.left = std::max(0, -(margins.left + left));
    overflow.top = std::max(0, -(margins.top + top));
    overflow.right = std::max(0, margins.left + right - layout.Printed_Width());
    overflow.bottom = std::max(0, margins.top + bottom - layout.Printed_Height());
    return overflow;
}

}  // namespace kp::report

// Margin texts and their checks.

#include "notice/print/page_margins.h"

#include "shared/base/amounts.h"

#include <cmath>
#include <limits>

namespace kp::notice {

QString Margin_Text(const QString& typed) {
    double value = Numeric_Value(typed);
    // A number beyond a double's range reads as infinite, which "#0.00" cannot write; the
    // largest double still reads as far too large, so the checks refuse it.
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<double>::max(), value);
    // "-0" must read 0.00, not -0.00.
    return QString::number(value == 0 ? 0.0 : value, 'f', 2);
}

std::optional<MarginRefusal> Check_Margins(const MarginTexts& texts) {
    struct Check {
        const QString* text;
        double limit;
        MarginBox box;
        const char16_t* too_large;
        const char16_t* too_small;
    };
    const Check checks[] = {
        {&texts.top, 27, MarginBox::Top, u"上邊界過大", u"上邊界過小"},
        {&texts.left, 21, MarginBox::Left, u"左邊界過大", u"左邊界過小"},
        {&texts.right, 21, MarginBox::Right, u"右邊界過大", u"右邊界過小"},
        {&texts.bottom, 27, MarginBox::Bottom, u"下邊界過大", u"下邊界過小"},
    };
    for (const Check& c : checks) {
        const double value = Numeric_Value(*c.text);
        if (value > c.limit) return MarginRefusal{QString::fromUtf16(c.too_large), c.box};
        if (value < 0) return MarginRefusal{QString::fromUtf16(c.too_small), c.box};
    }
    return std::nullopt;
}

MarginResult Accepted_Margins(bool use_default, const MarginTexts& texts) {
    MarginResult result;
    result[0] = kMarginOk;
    if (use_default) {
        result[1] = kMarginDefault;
    } else {
        result[1] = texts.top;
        result[2] = texts.left;
        result[3] = texts.right;
        result[4] = texts.bottom;
    }
    return result;
}

}  // namespace kp::notice

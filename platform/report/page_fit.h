#pragma once
// Whether the pages of a template stay on the paper with the margins in effect. Worked out
// from the template's geometry alone (every element of every record band of a page, moved by
// the top and left margins, against the sheet as printed), before anything is laid out or
// painted, so the print run can say so before it prints. The right and bottom margins move
// nothing on these fixed-position forms, so they take no part: what passes an edge of the
// sheet is what the printer and the PDF cut off.

#include "platform/report/report_template.h"

namespace kp::report {

// How far, in twips, the content of a page passes each edge of the sheet; 0 where it stays on.
struct PageOverflow {
    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;

    bool Any() const { return top > 0 || left > 0 || right > 0 || bottom > 0; }
};

// The overflow of the template's pages with these margins (a text is printed smaller until
// it fits its box, so the boxes bound what is drawn; a line's width is not counted).
PageOverflow Page_Overflow(const ReportTemplate& layout, const Margins& margins);

}  // namespace kp::report

#pragma once
// The background of the campus-information form: a sample fee receipt drawn by our own code,
// with white patches where a campus's logos would be and the caption that invites the clerk
// to type the campus information. The boxes of the form lie over the places named here, so
// the picture and the form share these rectangles.

#include <QImage>
#include <QRect>
#include <QSize>

#include <array>

namespace kp::notice {

// Pixel places at design size (15 twips to the pixel).
struct ReceiptLayout {
    static constexpr QSize kSize{760, 600};
    static constexpr QRect kTitle{236, 32, 200, 40};        // over the heading 繳費收據
    static constexpr QRect kRightPatch{440, 18, 300, 122};  // white, red caption on top
    static constexpr QRect kLeftPatch{20, 18, 200, 84};     // white
    static constexpr std::array<QRect, 4> kHeads{{
        {448, 46, 284, 24},  // header line 1 (hidden) shares the place of line 2
        {448, 46, 284, 24},
        {448, 76, 284, 24},
        {448, 106, 284, 22},
    }};
    static constexpr std::array<QRect, 3> kRemarks{{
        {52, 440, 688, 24},
        {52, 470, 688, 24},
        {52, 500, 688, 24},
    }};
    static constexpr QRect kSaveButton{612, 560, 128, 32};
};

// The sample receipt at ReceiptLayout::kSize.
QImage Draw_Sample_Receipt();

}  // namespace kp::notice

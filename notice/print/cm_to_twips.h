#pragma once
// Centimetres to twips for the report engine's margins.

#include <cstdint>

namespace kp::notice {

// cm × 566.929133858 (1440 twips to the inch, 2.54 cm to the inch) to the nearest whole twip,
// halves to the even neighbour: 1.5 → 850, 27 → 15307. The centimetres come as a
// single-precision number, as the dialog's text read as a number is passed on. Values
// beyond the 32-bit range are not met: the dialog's checks keep margins within 0 to 27 cm.
std::int32_t Cm_To_Twips(float cm);

}  // namespace kp::notice

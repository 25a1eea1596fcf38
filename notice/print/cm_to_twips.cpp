// Centimetres to twips.

#include "notice/print/cm_to_twips.h"

#include "shared/base/amounts.h"

namespace kp::notice {

std::int32_t Cm_To_Twips(float cm) {
    return static_cast<std::int32_t>(Round_Half_Even(double(cm) * 566.929133858));
}

}  // namespace kp::notice

#pragma once
// Page margins given on a command line (fee-batch notices --margins TOP,LEFT,RIGHT,BOTTOM, in
// centimetres) taken as the margins dialog would take them typed into its four boxes.

#include "notice/print/page_margins.h"
#include "platform/core/expected.h"

#include <QString>

namespace kp::notice {

// Margin_Result for the four values: each written "#0.00" as leaving its box writes it, then
// the dialog's checks in their order. Fails with the dialog's own message ("上邊界過大", …)
// for a margin out of range, and with a usage message when there are not four values.
Expected<MarginResult> Margins_From_Option(const QString& text);

}  // namespace kp::notice

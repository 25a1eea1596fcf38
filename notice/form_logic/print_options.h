#pragma once
// Which printed form is chosen decides which of the notice form's message controls are shown.
// Both option groups may hold a chosen button at once (at start "三聯單(套)" and "收據"); the
// order of the rules below says which one counts.

#include "notice/engine/notice_inputs.h"

namespace kp::notice {

// Shown (true) or hidden for each controlled part of the form.
struct MessageControls {
    bool cmdLOGO = false;        // ☆設定校園資訊
    bool fee_category = false;   // labhead, cboHEAD
    bool due_date = false;       // Label3, txtFEE_DUE_DATE
    bool message_code = false;   // Label4, cboFEE_REMK_CODE
    bool message_lines = false;  // Frame6
    bool operator==(const MessageControls&) const = default;
};

// The visibility for the chosen forms: the three-part forms first, then 套收費袋-2, 套收費袋-1,
// and otherwise (A4(左右) or a special-edition form) the due date and the messages.
MessageControls Arrange_Print_Options(const PrintedFormOptions& chosen);

}  // namespace kp::notice

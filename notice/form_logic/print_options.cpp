#include "print_options.h"

namespace kp::notice {

MessageControls Arrange_Print_Options(const PrintedFormOptions& chosen) {
    MessageControls shown;
    shown.cmdLOGO = chosen.optTYPE_3;
    if (chosen.optTYPE_4 || chosen.optTYPE_3) {
        shown.cmdLOGO = true;
        shown.fee_category = true;
        shown.message_code = true;
        shown.message_lines = true;
    } else if (chosen.optTYPE_5) {
        // Envelope 2 prints a remark per item instead of messages: nothing to show.
    } else if (chosen.optTYPE_1) {
        shown.message_code = true;
        shown.message_lines = true;
    } else {
        // A4(左右) and the special-edition forms.
        shown.due_date = true;
        shown.message_code = true;
        shown.message_lines = true;
    }
    return shown;
}

}  // namespace kp::notice

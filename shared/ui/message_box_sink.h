#pragma once
// The message sink of the two programs: every Show_Message becomes a modal message box with
// an OK button over the active window. Tests capture messages instead (kp::MessageCapture);
// fee-batch keeps the default sink, which writes standard-error lines.

#include "shared/base/messages.h"

namespace kp::ui {

// Installs the message-box sink; returns the sink it replaces. The box shows the text and
// title exactly as given (as plain text, never as markup) with the icon asked for, and
// returns when the clerk has closed it.
MessageSink Install_Message_Box_Sink();

}  // namespace kp::ui

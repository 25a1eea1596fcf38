#pragma once
// The message sink of the two programs: every Show_Message becomes a modal message box with
// an OK button over the active window (standard error when there is no screen). Tests capture
// messages instead (kp::MessageCapture); fee-batch keeps the default sink, which writes
// standard-error lines.

#include "shared/base/messages.h"

namespace kp::ui {

// Installs the message-box sink; returns the sink it replaces. The box shows the text and
// title exactly as given (as plain text, never as markup) with the icon asked for, and
// returns when the clerk has closed it.
MessageSink Install_Message_Box_Sink();

// The sink of the programs' main: the message-box sink where there is a screen; on a platform
// without one ("offscreen", "minimal": unattended and scripted runs) no one could close a box,
// so messages stay on standard error and the program goes on or ends instead of waiting.
// Returns the sink it replaces.
MessageSink Install_Program_Message_Sink();

}  // namespace kp::ui

#pragma once
// Enter on a focused button presses it, as on Windows. Qt's buttons take Enter only in
// dialogs, and only as the dialog's default; elsewhere the key reaches the window unheeded.

class QWidget;

namespace kp::ui {

// From now on Enter (or Return) on an enabled push button of window that has the focus clicks
// it. Buttons that take Enter themselves keep doing so.
void Enter_Presses_Focused_Button(QWidget* window);

}  // namespace kp::ui

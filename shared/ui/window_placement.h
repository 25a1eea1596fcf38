#pragma once
// Placing a form on the screen.

class QWidget;

namespace kp::ui {

// Moves the form so that it stands in the middle of its screen: top = (screen height − form
// height) / 2, left = (screen width − form width) / 2, frame included. Returns true.
bool Center_Form(QWidget* form);

}  // namespace kp::ui

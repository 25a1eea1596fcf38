#pragma once
// A text box's maximum length as the forms' boxes have it: it limits what the clerk types,
// pastes or drops into the box, never what the program puts there. Qt's own maxLength also
// cuts text set by the program, so a message line, a name or a campus line longer than its
// box would lose its end on the way to the work table and the paper.

#include <optional>

class QLineEdit;

namespace kp::platform {

// From now on the clerk's input into the box stops at max_length characters: a key that
// would pass it is refused, a paste or a drop is cut to the room left. Text the program sets
// (setText) is kept whole however long, and the clerk may shorten it or edit it within its
// length. Replaces any validator of the box.
void Limit_Typing(QLineEdit* box, int max_length);

// The limit Limit_Typing gave the box; nullopt when it has none.
std::optional<int> Typing_Limit(const QLineEdit* box);

}  // namespace kp::platform

#pragma once
// The notice program's own title, which a message box without a title of its own shows.

#include <QString>

namespace kp::notice {

inline const QString kProgramTitle = QStringLiteral("KP63370");

}  // namespace kp::notice

#pragma once
// Connection strings and the drivers' error texts may hold a password. Every such text is
// passed through here before it is put into an error, a message or standard error.

#include <QString>

namespace kp::platform {

// The text with the value of every PWD= and Password= keyword (any case, braced or not)
// replaced by "***".
QString Mask_Secrets(const QString& text);

}  // namespace kp::platform

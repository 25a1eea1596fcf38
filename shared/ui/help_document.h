#pragma once
// Opening a help document with the desktop's program for its kind of file.

#include <QString>

namespace kp::ui {

// Opens the document at path with the desktop's default program and returns true. When the
// file is missing, or nothing on this computer can open it, shows a message (exclamation
// icon, title as given) saying so and naming the file, and returns false.
bool Open_Help_Document(const QString& path, const QString& title);

}  // namespace kp::ui

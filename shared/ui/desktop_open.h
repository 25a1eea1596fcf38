#pragma once
// Opening a file with the desktop's program for its kind of file, and knowing whether that
// worked. On Linux the desktop's answer alone says only that its opener started: xdg-open
// that finds no program ("no method available") still counts as opened there. So xdg-open is
// run and its exit status read instead.

#include <QString>

namespace kp::ui {

// Opens the file at path with the desktop's program for it; true when a program took it.
// With xdg-open: its exit status 0, or still running after a few seconds (it waits for a
// program it started itself, which then goes on running). Without xdg-open, and on Windows
// and macOS, the desktop's own answer.
bool Open_With_Desktop(const QString& path);

}  // namespace kp::ui

#pragma once
// Starting another program and waiting for it, as the notice program does with its message
// maintenance program.

#include <QString>

namespace kp::platform {

// Starts program with the arguments (blank-separated, quotes group; empty text gives none)
// in the caller's environment and folder, with the caller's standard output and error, and
// waits until it ends. While it waits the windows keep painting, but no input reaches them:
// clicks and keys made meanwhile are handled after it returns. Returns true once the program
// has ended, whatever its exit code; false when it could not be started.
bool Run_And_Wait(const QString& program, const QString& arguments);

}  // namespace kp::platform

#pragma once
// The Caps Lock and Num Lock states for the status bar. Windows and X11 are asked directly;
// elsewhere (the offscreen platform, Wayland) the window system does not tell, and the
// caller follows the lock keys' presses instead.

#include <optional>

namespace kp::platform {

struct LockKeyStates {
    bool caps_lock = false;
    bool num_lock = false;
};

// The lock states as the window system reports them now; nullopt when it cannot tell.
std::optional<LockKeyStates> Read_Lock_Keys();

}  // namespace kp::platform

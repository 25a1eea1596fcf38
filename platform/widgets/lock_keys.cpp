#include "lock_keys.h"

#include <QGuiApplication>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(KP_HAVE_X11)
// Last: the X11 headers define macros (None, Bool, Status) that clash with ordinary names.
#include <X11/XKBlib.h>
#endif

namespace kp::platform {

#if defined(Q_OS_WIN)

std::optional<LockKeyStates> Read_Lock_Keys() {
    // The low bit of GetKeyState is the toggle state of a lock key.
    return LockKeyStates{(GetKeyState(VK_CAPITAL) & 1) != 0, (GetKeyState(VK_NUMLOCK) & 1) != 0};
}

#elif defined(KP_HAVE_X11)

namespace {

std::optional<bool> Indicator(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0) return std::nullopt;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return std::nullopt;
    return on != False;
}

}  // namespace

std::optional<LockKeyStates> Read_Lock_Keys() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    const std::optional<bool> caps = Indicator(display, "Caps Lock");
    const std::optional<bool> num = Indicator(display, "Num Lock");
    if (!caps || !num) return std::nullopt;
    return LockKeyStates{*caps, *num};
}

#else

std::optional<LockKeyStates> Read_Lock_Keys() { return std::nullopt; }

#endif

}  // namespace kp::platform

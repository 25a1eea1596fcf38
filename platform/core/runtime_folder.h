#pragma once
// Qt on Linux wants a private runtime folder (XDG_RUNTIME_DIR) and warns on every start
// without one, as in a container, under su or over ssh. The programs make the folder Qt would
// fall back to themselves, so that a plain start says nothing.

namespace kp::platform {

// Call before the application object. Outside Windows and macOS, when XDG_RUNTIME_DIR is not
// set: makes <temp>/runtime-<user id> readable by the user alone and sets XDG_RUNTIME_DIR to
// it; a folder of that name owned by someone else is left alone, and Qt then warns as before.
void Ensure_Runtime_Folder();

}  // namespace kp::platform

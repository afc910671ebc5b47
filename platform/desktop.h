#pragma once

#include <memory>

#include "platform/key_hook.h"
#include "platform/mouse.h"
#include "platform/toolkit.h"

namespace tavori {

// The facilities that have to come from the same desktop backend: on Linux a
// session may be served through X11 or through the desktop portals, and the
// window, the pointer and the hotkeys must all take the same way.
struct Desktop {
  std::unique_ptr<Toolkit> toolkit;
  std::shared_ptr<Mouse> mouse;
  std::shared_ptr<KeyHook> key_hook;
};

// Chooses the backend that suits the session and opens it. Throws
// std::runtime_error with a message for the user when there is no desktop.
Desktop open_desktop(int& argc, char** argv);

}  // namespace tavori

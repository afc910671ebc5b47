#pragma once

#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/qt/toolkit.h"

namespace tavori::linux_backends {

// The Qt window on an X server (directly or through XWayland), the pointer
// through XTest and the hotkeys through XInput2. `note` goes to the status
// line once the window is up; the mouse is made first, so a missing X server
// is reported before Qt could abort on it.
Desktop open_x11_desktop(int& argc, char** argv, const std::string& note = {});

// The Qt window alone on the X server, kept to one copy per display, for
// whoever needs the toolkit without the rest of the X11 desktop.
std::unique_ptr<qt::Toolkit> open_x11_toolkit(int& argc, char** argv, const std::string& note = {});

// The window on Qt's Wayland platform, the pointer through the RemoteDesktop
// portal, its position from ScreenCast's cursor metadata and the hotkeys
// through GlobalShortcuts. The desktop asks the user for consent once the
// window is up; until then the mouse refuses to act.
Desktop open_portal_desktop(int& argc, char** argv);

}  // namespace tavori::linux_backends

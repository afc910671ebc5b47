#pragma once

#include "platform/desktop.h"

namespace tavori::portal {

// The id the program registers with the portals; the package installs
// "<id>.desktop", which the desktop needs to name the program in its dialogs.
inline constexpr const char* app_id = "org.example.tavori.Tavori";

// True when the session's portal offers remote control, screen casting with
// the pointer as metadata, and global shortcuts. Asked before the toolkit
// exists, on a connection of its own.
bool offers_remote_control();

// True when Qt has its Wayland platform plugin (qt6-wayland), which the
// backend's window needs: without it Qt would end the program at start.
bool has_wayland_window_plugin();

// The window on Qt's Wayland platform, the pointer through the RemoteDesktop
// portal, its position from ScreenCast's cursor metadata and the hotkeys
// through GlobalShortcuts. The desktop asks the user for consent once the
// window is up; until then the mouse refuses to act.
Desktop open_portal_desktop(int& argc, char** argv);

}  // namespace tavori::portal

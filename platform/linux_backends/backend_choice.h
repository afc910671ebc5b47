#pragma once

#include <string>

namespace tavori::linux_backends {

enum class DesktopBackend { x11, portal };

// What the program learns about the desktop session it was started in.
struct Facts {
  bool wayland_session = false;  // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland
  bool portals_offered = false;  // RemoteDesktop, ScreenCast and GlobalShortcuts
};

struct BackendChoice {
  DesktopBackend backend = DesktopBackend::x11;
  std::string note;  // for the status line once the window is up; may be empty
};

// The portals are the only way to click and hear keys in native Wayland
// windows; without all three the program serves the session's X11 windows
// through XWayland, and says how little that reaches.
BackendChoice choose_backend(const Facts& facts);

// Reads the session kind from the environment.
bool is_wayland_session();

}  // namespace tavori::linux_backends

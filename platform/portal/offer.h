#pragma once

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

}  // namespace tavori::portal

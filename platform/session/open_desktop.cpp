#include <cstdio>
#include <string>

#include "platform/desktop.h"
#include "platform/portal/desktop.h"
#include "platform/qt/display_check.h"
#include "platform/qt/toolkit.h"
#include "platform/qt/x11_link.h"
#include "platform/session/backend_choice.h"
#include "platform/shared/stderr_note.h"

namespace tavori {

namespace {

Desktop open_x11_desktop(int& argc, char** argv, const std::string& note) {
  Desktop desktop;
  // The mouse first: it reports a missing X server before Qt could abort on it.
  desktop.mouse = make_mouse();
  if (qt::select_x11_platform()) {
    qt::require_reachable_display();
  }
  if (!note.empty()) {
    note_on_stderr(note);
  }
  desktop.toolkit = std::make_unique<qt::Toolkit>(argc, argv, std::make_unique<qt::X11Link>(note));
  desktop.key_hook = make_key_hook();
  return desktop;
}

}  // namespace

Desktop open_desktop(int& argc, char** argv) {
  session::Facts facts;
  facts.wayland_session = session::is_wayland_session();
  // Only a Wayland session is worth the question: an X11 one is served directly.
  facts.portals_offered = facts.wayland_session && portal::has_wayland_window_plugin() &&
                          portal::offers_remote_control();
  const session::BackendChoice choice = session::choose_backend(facts);
  if (choice.backend == session::DesktopBackend::portal) {
    return portal::open_portal_desktop(argc, argv);
  }
  return open_x11_desktop(argc, argv, choice.note);
}

}  // namespace tavori

#include "platform/desktop.h"
#include "platform/linux_backends/backend_choice.h"
#include "platform/linux_backends/openers.h"
#include "platform/portal/offer.h"

namespace tavori {

Desktop open_desktop(int& argc, char** argv) {
  linux_backends::Facts facts;
  facts.wayland_session = linux_backends::is_wayland_session();
  // Only a Wayland session is worth the question: an X11 one is served directly.
  facts.portals_offered = facts.wayland_session && portal::has_wayland_window_plugin() &&
                          portal::offers_remote_control();
  const linux_backends::BackendChoice choice = linux_backends::choose_backend(facts);
  if (choice.backend == linux_backends::DesktopBackend::portal) {
    return linux_backends::open_portal_desktop(argc, argv);
  }
  return linux_backends::open_x11_desktop(argc, argv, choice.note);
}

}  // namespace tavori

#include "platform/linux_backends/backend_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tavori::linux_backends {
namespace {

// Every kind of session the program may start in, and what it takes: only a
// Wayland session whose portals serve all three needs gets the portals; a
// Wayland session without them is told how little X11 reaches there; an X11
// session needs no word about it.
TEST(BackendChoice, EachKindOfSessionGetsItsBackendAndOnlyAWaylandFallbackANote) {
  struct Case {
    Facts facts;
    DesktopBackend backend;
    bool note;
  };
  const Case cases[] = {
      {{.wayland_session = false, .portals_offered = false}, DesktopBackend::x11, false},
      {{.wayland_session = false, .portals_offered = true}, DesktopBackend::x11, false},
      {{.wayland_session = true, .portals_offered = true}, DesktopBackend::portal, false},
      {{.wayland_session = true, .portals_offered = false}, DesktopBackend::x11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "wayland " << c.facts.wayland_session << ", portals "
                                      << c.facts.portals_offered);
    const BackendChoice choice = choose_backend(c.facts);
    EXPECT_EQ(choice.backend, c.backend);
    EXPECT_EQ(!choice.note.empty(), c.note) << choice.note;
  }
  const std::string note = choose_backend({.wayland_session = true}).note;
  EXPECT_EQ(note.rfind("注意：", 0), 0u) << note;
  EXPECT_NE(note.find("X11"), std::string::npos) << note;
}

// Either sign of a Wayland session is enough: a session started by hand may
// have WAYLAND_DISPLAY without XDG_SESSION_TYPE, a login manager's the other way.
TEST(BackendChoice, AWaylandSessionIsKnownByEitherOfItsVariables) {
  struct Case {
    const char* wayland_display;
    const char* session_type;
    bool wayland;
  };
  const Case cases[] = {
      {nullptr, nullptr, false}, {"wayland-0", nullptr, true}, {nullptr, "wayland", true},
      {nullptr, "x11", false},   {"", "tty", false},           {"wayland-1", "x11", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "WAYLAND_DISPLAY=" << (c.wayland_display ? c.wayland_display : "(unset)")
                 << " XDG_SESSION_TYPE=" << (c.session_type ? c.session_type : "(unset)"));
    c.wayland_display ? setenv("WAYLAND_DISPLAY", c.wayland_display, 1)
                      : unsetenv("WAYLAND_DISPLAY");
    c.session_type ? setenv("XDG_SESSION_TYPE", c.session_type, 1) : unsetenv("XDG_SESSION_TYPE");
    EXPECT_EQ(is_wayland_session(), c.wayland);
  }
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_SESSION_TYPE");
}

}  // namespace
}  // namespace tavori::linux_backends

// X protocol errors on the backend's connections: caught where the backend
// asks for them, ignored elsewhere, and never the end of the process.

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "platform/x11/connection.h"
#include "platform/x11/errors.h"
#include "tests/x11/private_display_test.h"

namespace tavori::x11::testing {
namespace {

// A window id no client created: destroying it is a BadWindow error.
constexpr Window no_such_window = 0x3fffff;

TEST_F(PrivateDisplayTest, AnErrorTrapCatchesTheErrorsOfItsOwnConnectionOnly) {
  const x11::DisplayPtr connection = x11::open_display("测试");
  const x11::DisplayPtr other = x11::open_display("测试");
  x11::ErrorTrap trap(connection.get());
  XDestroyWindow(other.get(), no_such_window);
  XSync(other.get(), False);
  EXPECT_EQ(trap.first_error(), 0);

  XDestroyWindow(connection.get(), no_such_window);
  XSync(connection.get(), False);
  EXPECT_EQ(trap.first_error(), BadWindow);
}

TEST_F(PrivateDisplayTest, AnErrorOutsideAnyTrapDoesNotEndTheProcess) {
  const x11::DisplayPtr connection = x11::open_display("测试");
  XDestroyWindow(connection.get(), no_such_window);
  XSync(connection.get(), False);
  // Xlib's own handler would have ended the process before this line.
  EXPECT_EQ(XPending(connection.get()), 0);
}

}  // namespace
}  // namespace tavori::x11::testing

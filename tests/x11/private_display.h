#pragma once

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mouse.h"
#include "tests/support/xvfb_server.h"

namespace tavori::x11::testing {

// An X server of the test's own (1280x800) with DISPLAY pointing at it while
// the object lives, and a connection of the test's own for setting the scene
// and looking at the result.
class PrivateDisplay {
 public:
  static constexpr int right_edge = tavori::testing::XvfbServer::screen_width - 1;
  static constexpr int bottom_edge = tavori::testing::XvfbServer::screen_height - 1;

  // `xvfb_arguments` go to Xvfb as they are. Throws std::runtime_error when
  // the server or the connection does not come up.
  explicit PrivateDisplay(const std::vector<std::string>& xvfb_arguments = {});
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  Display* connection() const { return connection_; }

  // The user's tool: a separate client acting on the same desktop. Throws
  // std::runtime_error when it fails.
  void xdotool(const std::vector<std::string>& arguments);
  void user_moves_pointer_to(ScreenPos where);
  // Where the server has the pointer, asked on the test's connection.
  ScreenPos pointer();

 private:
  std::unique_ptr<tavori::testing::XvfbServer> server_;
  Display* connection_ = nullptr;
};

}  // namespace tavori::x11::testing

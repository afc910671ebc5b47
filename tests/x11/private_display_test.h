#pragma once

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/mouse.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb_server.h"

namespace tavori {

inline void PrintTo(const ScreenPos& pos, std::ostream* out) {
  *out << "(" << pos.x << ", " << pos.y << ")";
}

}  // namespace tavori

namespace tavori::testing {

// Every test gets an X server of its own (1280x800) with DISPLAY pointing at
// it, and a connection of the test's own for setting the scene and looking
// at the result.
class PrivateDisplayTest : public ::testing::Test {
 protected:
  static constexpr int right_edge = XvfbServer::screen_width - 1;
  static constexpr int bottom_edge = XvfbServer::screen_height - 1;

  void SetUp() override {
    server_ = std::make_unique<XvfbServer>(xvfb_arguments());
    setenv("DISPLAY", server_->display().c_str(), 1);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "cannot open " << server_->display();
  }

  void TearDown() override {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
    server_.reset();
    unsetenv("DISPLAY");
  }

  virtual std::vector<std::string> xvfb_arguments() const { return {}; }

  // The user's tool: a separate client acting on the same desktop.
  void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(run_command(command, std::chrono::seconds(10)), 0) << "xdotool failed";
  }

  void user_moves_pointer_to(ScreenPos where) {
    xdotool({"mousemove", std::to_string(where.x), std::to_string(where.y)});
  }

  ScreenPos pointer_seen_by_test() {
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned modifiers = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &window_x,
                  &window_y, &modifiers);
    return {x, y};
  }

  std::unique_ptr<XvfbServer> server_;
  Display* display_ = nullptr;
};

}  // namespace tavori::testing

#include "tests/x11/private_display.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include <X11/extensions/XTest.h>

#include "platform/x11/pointer_query.h"
#include "tests/support/child_process.h"

namespace tavori::x11::testing {

using tavori::testing::run_command;
using tavori::testing::XvfbServer;

PrivateDisplay::PrivateDisplay(const std::vector<std::string>& xvfb_arguments)
    : server_(std::make_unique<XvfbServer>(xvfb_arguments)) {
  setenv("DISPLAY", server_->display().c_str(), 1);
  connection_ = XOpenDisplay(nullptr);
  if (connection_ == nullptr) {
    unsetenv("DISPLAY");
    throw std::runtime_error("cannot open " + server_->display());
  }
}

PrivateDisplay::~PrivateDisplay() {
  XCloseDisplay(connection_);
  server_.reset();
  unsetenv("DISPLAY");
}

void PrivateDisplay::xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (run_command(command, std::chrono::seconds(10)) != 0) {
    throw std::runtime_error("xdotool failed");
  }
}

// Through XTest, as a hand on a device is reported: with XInput2 raw motion,
// which is what the emergency stop's watch follows. (xdotool's mousemove
// warps the pointer, which no device reports.)
void PrivateDisplay::user_moves_pointer_to(ScreenPos where) {
  XTestFakeMotionEvent(connection_, DefaultScreen(connection_), where.x, where.y, CurrentTime);
  XSync(connection_, False);
}

ScreenPos PrivateDisplay::pointer() {
  return query_pointer(connection_);
}

}  // namespace tavori::x11::testing

// The pointer on X11: synthetic motion and clicks through XTest on a
// connection of the mouse's own, guarded by one mutex because the hook thread
// reads the position while a worker moves and clicks.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/desktop_corners.h"
#include "platform/mouse.h"
#include "platform/x11/connection.h"
#include "platform/x11/errors.h"
#include "platform/x11/monitors.h"

namespace tavori::x11 {
namespace {

constexpr std::string_view unable_to = "模拟鼠标操作";

bool server_has_xtest(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XTestQueryExtension(display, &event_base, &error_base, &major, &minor) != 0;
}

// X carries coordinates as 16-bit numbers: anything wider would wrap around
// to an unrelated place, so it is held at the end of the range and the server
// then confines the pointer to the screen.
int to_x_coordinate(int value) {
  return std::clamp<int>(value, INT16_MIN, INT16_MAX);
}

void throw_if_refused(const XErrorTrap& trap) {
  if (trap.first_error() != 0) {
    throw std::runtime_error("X 服务器拒绝了鼠标操作（X 错误码 " +
                             std::to_string(trap.first_error()) + "）。");
  }
}

// Sends what is queued and waits for the server's answer, so the motion or
// click has happened when this returns.
void finish_requests(Display* display, const XErrorTrap& trap) {
  XSync(display, False);
  throw_if_refused(trap);
}

// The physical button that the pointer mapping turns into logical button 1,
// so that a left-handed (swapped) mapping still gives the application a
// primary click: XTest presses physical buttons.
unsigned primary_button(Display* display) {
  unsigned char mapping[256];
  const int buttons = XGetPointerMapping(display, mapping, sizeof mapping);
  for (int physical = 0; physical < buttons; ++physical) {
    if (mapping[physical] == 1) {
      return static_cast<unsigned>(physical + 1);
    }
  }
  throw std::runtime_error("当前鼠标按键映射中没有主按键，无法点击。");
}

class X11Mouse final : public Mouse {
 public:
  explicit X11Mouse(DisplayPtr display) : display_(std::move(display)), monitors_(display_.get()) {}

  ScreenPos position() override {
    const std::unique_lock lock = begin_operation();
    return pointer_position();
  }

  void move_to(ScreenPos target) override {
    const std::unique_lock lock = begin_operation();
    stop_if_user_pushed_into_corner();
    XErrorTrap trap(display_.get());
    XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), to_x_coordinate(target.x),
                         to_x_coordinate(target.y), CurrentTime);
    // The server answers the query after it has moved the pointer, so the
    // one round trip both waits for the move and says where the server put
    // it after confining it to the screen. An error of the motion comes
    // before that answer and lands in the trap.
    last_move_ = pointer_position();
    throw_if_refused(trap);
  }

  void left_click() override {
    const std::unique_lock lock = begin_operation();
    stop_if_user_pushed_into_corner();
    XErrorTrap trap(display_.get());
    const unsigned button = primary_button(display_.get());
    XTestFakeButtonEvent(display_.get(), button, True, CurrentTime);
    XTestFakeButtonEvent(display_.get(), button, False, CurrentTime);
    finish_requests(display_.get(), trap);
  }

  void enable_fail_safe() override {
    const std::unique_lock lock = begin_operation();
    fail_safe_ = true;
  }

 private:
  // Qt's xcb plugin installs Xlib handlers of its own when the window opens,
  // after this connection did; taking them back keeps a lost server a clean
  // exit with this program's message.
  std::unique_lock<std::mutex> begin_operation() {
    claim_x_error_handlers();
    return std::unique_lock(mutex_);
  }

  // The caller holds mutex_ in these.
  ScreenPos pointer_position() {
    XErrorTrap trap(display_.get());
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned modifiers = 0;
    XQueryPointer(display_.get(), DefaultRootWindow(display_.get()), &root, &child, &root_x,
                  &root_y, &window_x, &window_y, &modifiers);
    // Waiting for the reply already collected any error: no XSync, which
    // would cost a second round trip to the server.
    throw_if_refused(trap);
    return {root_x, root_y};
  }

  // A pointer that stands exactly where this program's last move put it was
  // not pushed there by the user: a target recorded in a corner stays usable.
  void stop_if_user_pushed_into_corner() {
    if (!fail_safe_) {
      return;
    }
    const ScreenPos pointer = pointer_position();
    if (pointer == last_move_) {
      return;
    }
    XErrorTrap trap(display_.get());
    const std::vector<MonitorRect> monitors = monitors_.read();
    finish_requests(display_.get(), trap);
    if (is_outer_corner(pointer, monitors)) {
      throw FailSafeError();
    }
  }

  std::mutex mutex_;
  DisplayPtr display_;
  MonitorLayout monitors_;
  bool fail_safe_ = false;
  std::optional<ScreenPos> last_move_;
};

std::shared_ptr<Mouse> open_xtest_mouse() {
  DisplayPtr display = open_display(unable_to);
  if (!server_has_xtest(display.get())) {
    throw_missing_extension("XTest 扩展", unable_to);
  }
  return std::make_shared<X11Mouse>(std::move(display));
}

}  // namespace
}  // namespace tavori::x11

namespace tavori {

std::shared_ptr<Mouse> make_mouse() {
  return x11::open_xtest_mouse();
}

}  // namespace tavori

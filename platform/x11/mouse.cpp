// The pointer on X11: synthetic motion and clicks through XTest on a
// connection of the mouse's own, guarded by one mutex because the hook thread
// reads the position while a worker moves and clicks. Round trips to the
// server are what a click costs, so each operation makes one where it can:
// the button mapping is kept until the server announces a new one, and the
// query that waits for a click also serves the next corner check.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/mouse.h"
#include "platform/shared/desktop_corners.h"
#include "platform/x11/connection.h"
#include "platform/x11/errors.h"
#include "platform/x11/monitors.h"

namespace tavori::x11 {
namespace {

using Clock = std::chrono::steady_clock;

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

void throw_if_refused(const ErrorTrap& trap) {
  if (trap.first_error() != 0) {
    throw std::runtime_error("X 服务器拒绝了鼠标操作（X 错误码 " +
                             std::to_string(trap.first_error()) + "）。");
  }
}

// The physical button that the pointer mapping turns into logical button 1,
// so that a left-handed (swapped) mapping still gives the application a
// primary click: XTest presses physical buttons.
unsigned read_primary_button(Display* display) {
  unsigned char mapping[256];
  const int buttons = XGetPointerMapping(display, mapping, sizeof mapping);
  for (int physical = 0; physical < buttons; ++physical) {
    if (mapping[physical] == 1) {
      return static_cast<unsigned>(physical + 1);
    }
  }
  throw std::runtime_error("当前鼠标按键映射中没有主按键，无法点击。");
}

// The server tells every client of a new pointer mapping with MappingNotify,
// which needs no selection. The mouse never reads events otherwise, so Xlib
// queues them while it waits for replies; this takes them all (they would
// pile up) and reads the socket without waiting for the server.
bool pointer_mapping_changed(Display* display) {
  bool changed = false;
  XEvent event;
  while (XCheckTypedEvent(display, MappingNotify, &event) != 0) {
    changed = changed || event.xmapping.request == MappingPointer;
  }
  return changed;
}

// Where the server said the pointer was, and when its answer came.
struct PointerReading {
  ScreenPos pos;
  Clock::time_point taken_at;
};

// How old a reading may be and still stand for where the pointer is now: one
// round trip at most, and never more than this for a server that answers
// slowly.
constexpr auto longest_reuse = std::chrono::microseconds(500);

class Mouse final : public tavori::Mouse {
 public:
  explicit Mouse(DisplayPtr display) : display_(std::move(display)), monitors_(display_.get()) {}

  ScreenPos position() override {
    const std::unique_lock lock = begin_operation();
    return read_pointer().pos;
  }

  void move_to(ScreenPos target) override {
    const std::unique_lock lock = begin_operation();
    stop_if_user_pushed_into_corner();
    ErrorTrap trap(display_.get());
    queue_motion(target);
    last_move_ = finish_requests(trap).pos;
  }

  void left_click() override {
    const std::unique_lock lock = begin_operation();
    stop_if_user_pushed_into_corner();
    const unsigned button = primary_button();
    ErrorTrap trap(display_.get());
    queue_click(button);
    finish_requests(trap);
  }

  // The move, the press, the release and the wait for all three cost one
  // round trip to the server together.
  void click_at(ScreenPos target) override {
    const std::unique_lock lock = begin_operation();
    stop_if_user_pushed_into_corner();
    const unsigned button = primary_button();
    ErrorTrap trap(display_.get());
    queue_motion(target);
    queue_click(button);
    last_move_ = finish_requests(trap).pos;
  }

  void enable_fail_safe() override {
    const std::unique_lock lock(mutex_);
    fail_safe_ = true;
  }

 private:
  // Qt's xcb plugin installs Xlib handlers of its own when the application
  // connects, which the program does after it made the mouse and before
  // anything can move or click; taking them back once, at the first use,
  // keeps a lost server a clean exit with this program's message.
  std::unique_lock<std::mutex> begin_operation() {
    std::call_once(handlers_claimed_, claim_x_error_handlers);
    return std::unique_lock(mutex_);
  }

  // The caller holds mutex_ in these.

  void queue_motion(ScreenPos target) {
    XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), to_x_coordinate(target.x),
                         to_x_coordinate(target.y), CurrentTime);
  }

  void queue_click(unsigned button) {
    XTestFakeButtonEvent(display_.get(), button, True, CurrentTime);
    XTestFakeButtonEvent(display_.get(), button, False, CurrentTime);
  }

  // Sends what is queued and waits for the server to have handled it. The
  // pointer query does the waiting: the server answers it after the queued
  // motion and clicks, and any error of theirs arrives before the answer and
  // lands in the trap. The answer also says where the server put the pointer
  // after confining it to the screen, which the next corner check can use.
  PointerReading finish_requests(const ErrorTrap& trap) {
    const PointerReading reading = read_pointer();
    throw_if_refused(trap);
    return reading;
  }

  PointerReading read_pointer() {
    ErrorTrap trap(display_.get());
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned modifiers = 0;
    const Clock::time_point asked_at = Clock::now();
    XQueryPointer(display_.get(), DefaultRootWindow(display_.get()), &root, &child, &root_x,
                  &root_y, &window_x, &window_y, &modifiers);
    const Clock::time_point answered_at = Clock::now();
    // Waiting for the reply already collected any error: no XSync, which
    // would cost a second round trip to the server.
    throw_if_refused(trap);
    round_trip_ = answered_at - asked_at;
    last_reading_ = PointerReading{{root_x, root_y}, answered_at};
    return *last_reading_;
  }

  // Where the pointer is for the corner check. A new query sees the pointer
  // as it is half a round trip from now, and the move follows a round trip
  // after that; a reading younger than one round trip is barely older, and
  // taking it spares every other round trip of a run without delays, where
  // each click follows the last one's answer within microseconds. After any
  // pause (a wait, the user's time) the pointer is read anew.
  ScreenPos current_pointer() {
    const Clock::duration reuse_for = std::min<Clock::duration>(round_trip_, longest_reuse);
    if (last_reading_ && Clock::now() - last_reading_->taken_at < reuse_for) {
      return last_reading_->pos;
    }
    return read_pointer().pos;
  }

  // A pointer that stands exactly where this program's last move put it was
  // not pushed there by the user: a target recorded in a corner stays usable.
  void stop_if_user_pushed_into_corner() {
    if (!fail_safe_) {
      return;
    }
    const ScreenPos pointer = current_pointer();
    if (pointer == last_move_) {
      return;
    }
    ErrorTrap trap(display_.get());
    const std::vector<MonitorRect> monitors = monitors_.read();
    XSync(display_.get(), False);
    throw_if_refused(trap);
    if (is_outer_corner(pointer, monitors)) {
      throw FailSafeError();
    }
  }

  // Read again only after the server announced a new mapping.
  unsigned primary_button() {
    if (pointer_mapping_changed(display_.get())) {
      primary_button_.reset();
    }
    if (!primary_button_) {
      primary_button_ = read_primary_button(display_.get());
    }
    return *primary_button_;
  }

  std::once_flag handlers_claimed_;
  std::mutex mutex_;
  DisplayPtr display_;
  MonitorLayout monitors_;
  bool fail_safe_ = false;
  std::optional<ScreenPos> last_move_;
  std::optional<PointerReading> last_reading_;
  Clock::duration round_trip_{};
  std::optional<unsigned> primary_button_;
};

std::shared_ptr<tavori::Mouse> open_xtest_mouse() {
  DisplayPtr display = open_display(unable_to);
  if (!server_has_xtest(display.get())) {
    throw_missing_extension("XTest 扩展", unable_to);
  }
  return std::make_shared<Mouse>(std::move(display));
}

}  // namespace
}  // namespace tavori::x11

namespace tavori {

std::shared_ptr<tavori::Mouse> make_mouse() {
  return x11::open_xtest_mouse();
}

}  // namespace tavori

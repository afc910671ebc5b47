// The pointer on X11: synthetic motion and clicks through XTest on a
// connection of the mouse's own, guarded by one mutex because the hook thread
// reads the position while a worker clicks. Round trips to the server are
// what a click costs, so a click makes one: the button mapping is kept until
// the server announces a new one, and the corner watch and the monitors'
// layout are kept up to date by a thread of their own.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mouse.h"
#include "platform/shared/corner_latch.h"
#include "platform/x11/connection.h"
#include "platform/x11/errors.h"
#include "platform/x11/pointer_query.h"
#include "platform/x11/pointer_watch.h"

namespace tavori::x11 {
namespace {

constexpr std::string_view mouse_purpose = "模拟鼠标操作";

bool server_has_xtest(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XTestQueryExtension(display, &event_base, &error_base, &major, &minor) != 0;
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

// One move, press and release of XTest's and one pointer query that waits for
// them: a click costs one round trip. The emergency stop's watch runs beside
// it (PointerWatch) and asks for a reading of its own before a click only
// when the user's hand moved since the last one.
class Mouse final : public tavori::Mouse {
 public:
  explicit Mouse(DisplayPtr display) : display_(std::move(display)), watch_(latch_) {}

  ScreenPos position() override {
    const std::unique_lock lock = begin_operation();
    return read_pointer();
  }

  void click_at(ScreenPos target) override {
    const std::unique_lock lock = begin_operation();
    const std::vector<MonitorRect> monitors = watch_.monitors();
    watch_.settle_unread_movement([this] { return read_pointer(); });
    latch_.admit_click(target, monitors);
    const unsigned button = primary_button();
    ErrorTrap trap(display_.get());
    watch_.expect_own_motion(target);
    queue_motion(target);
    queue_click(button);
    finish_requests(trap);
  }

  void enable_fail_safe() override { latch_.enable(); }

  void watch_corners() override {
    latch_.start_watching();
    watch_.start();
  }

  void stop_watching_corners() override {
    watch_.stop();
    latch_.stop_watching();
  }

  bool corner_visited() override { return latch_.visited(); }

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

  // Only points on a monitor get here, well inside X's 16-bit coordinates.
  void queue_motion(ScreenPos target) {
    XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), target.x, target.y,
                         CurrentTime);
  }

  void queue_click(unsigned button) {
    XTestFakeButtonEvent(display_.get(), button, True, CurrentTime);
    XTestFakeButtonEvent(display_.get(), button, False, CurrentTime);
  }

  // Sends what is queued and waits for the server to have handled it. The
  // pointer query does the waiting: the server answers it after the queued
  // motion and clicks, and any error of theirs arrives before the answer and
  // lands in the trap.
  void finish_requests(const ErrorTrap& trap) {
    read_pointer();
    throw_if_refused(trap);
  }

  ScreenPos read_pointer() {
    ErrorTrap trap(display_.get());
    const ScreenPos pointer = query_pointer(display_.get());
    // Waiting for the reply already collected any error: no XSync, which
    // would cost a second round trip to the server.
    throw_if_refused(trap);
    return pointer;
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
  CornerLatch latch_;
  PointerWatch watch_;
  std::optional<unsigned> primary_button_;
};

std::shared_ptr<tavori::Mouse> open_xtest_mouse() {
  DisplayPtr display = open_display(mouse_purpose);
  if (!server_has_xtest(display.get())) {
    throw_missing_extension("XTest 扩展", mouse_purpose);
  }
  return std::make_shared<Mouse>(std::move(display));
}

}  // namespace

std::shared_ptr<tavori::Mouse> make_mouse() {
  return open_xtest_mouse();
}

}  // namespace tavori::x11

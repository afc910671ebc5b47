#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/mouse.h"
#include "platform/shared/corner_latch.h"
#include "platform/win32/click_barrier.h"
#include "platform/win32/click_input.h"
#include "platform/win32/corner_watch.h"
#include "platform/win32/dpi.h"
#include "platform/win32/mouse.h"
#include "platform/win32/screen_reading.h"
#include "platform/win32/system_error.h"

namespace tavori {
namespace win32 {
namespace {

ScreenPos pointer_or_throw() {
  const auto pointer = cursor_position();
  if (!pointer) {
    throw_last_error("无法读取鼠标位置");
  }
  return *pointer;
}

// The corner rule is CornerLatch's; this mouse feeds it what Windows shows:
// the watch's readings, and one more just before each click, so a corner
// reached since the watch last looked still stops that click.
class Mouse final : public tavori::Mouse {
 public:
  explicit Mouse(std::shared_ptr<IntegrityBoundary> boundary) : boundary_(std::move(boundary)) {}

  ScreenPos position() override { return pointer_or_throw(); }

  void click_at(ScreenPos target) override {
    const std::lock_guard lock(pointer_mutex_);
    // The monitors as they are now: one unplugged since the target was
    // recorded leaves it on no monitor, and Windows would click on the
    // nearest edge instead.
    const std::vector<MonitorRect> monitors = monitor_areas();
    show_pointer_to(latch_, monitors);
    latch_.admit_click(target, monitors);
    refuse_click_windows_would_drop(target);
    send_click_at(target);
  }

  void enable_fail_safe() override { latch_.enable(); }
  void watch_corners() override { watch_.start(); }
  void stop_watching_corners() override { watch_.stop(); }
  bool corner_visited() override { return latch_.visited(); }

 private:
  // Windows would take the click and report it sent, and the window would
  // never see it: the run would count rounds that did nothing.
  void refuse_click_windows_would_drop(ScreenPos target) {
    const ClickBarrier barrier = barrier_at(*boundary_, target);
    if (barrier != ClickBarrier::none) {
      throw std::runtime_error(unclickable_message(barrier));
    }
  }

  std::shared_ptr<IntegrityBoundary> boundary_;
  CornerLatch latch_;
  std::mutex pointer_mutex_;
  CornerWatch watch_{latch_, pointer_mutex_};  // last: its thread ends before the rest goes
};

}  // namespace

std::shared_ptr<tavori::Mouse> make_mouse(std::shared_ptr<IntegrityBoundary> boundary) {
  adopt_per_monitor_dpi_awareness();
  pointer_or_throw();  // no desktop to reach (a service, a locked session): say so now
  return std::make_shared<Mouse>(std::move(boundary));
}

std::shared_ptr<tavori::Mouse> make_mouse() {
  return make_mouse(integrity_boundary());
}

}  // namespace win32

}  // namespace tavori

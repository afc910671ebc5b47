#include "platform/win32/corner_watch.h"

#include <chrono>
#include <optional>

#include "platform/thread_priority.h"
#include "platform/win32/screen_reading.h"
#include "platform/win32/system_error.h"
#include "platform/win32/waitable_timer.h"

namespace tavori::win32 {
namespace {

using namespace std::chrono_literals;

// Short enough that a pointer pushed into a corner and pulled out again at
// once is still seen there; long enough that a run's watch costs next to no
// processor time.
constexpr std::chrono::milliseconds poll_period = 10ms;

HANDLE create_manual_reset_event() {
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    throw_last_error("无法创建屏幕角落监视");
  }
  return event;
}

// A high-resolution timer wakes the thread on time on Windows 10 1803 and
// later; a plain one at the system's next tick, up to 15.6 ms.
HANDLE create_poll_timer() {
  const HANDLE timer = create_waitable_timer(WaitableTimer::best_resolution());
  return timer != nullptr ? timer : create_waitable_timer(WaitableTimer::Resolution::plain);
}

void close_if_open(HANDLE handle) {
  if (handle != nullptr) {
    CloseHandle(handle);
  }
}

}  // namespace

void show_pointer_to(CornerLatch& latch, std::span<const MonitorRect> monitors) {
  if (const auto pointer = cursor_position()) {
    latch.observe(*pointer, monitors);
  }
}

CornerWatch::CornerWatch(CornerLatch& latch, std::mutex& pointer_mutex)
    : latch_(latch), pointer_mutex_(pointer_mutex) {
  try {
    closing_ = create_manual_reset_event();
    watching_ = create_manual_reset_event();
    timer_ = create_poll_timer();
    thread_ = std::thread(&CornerWatch::follow_pointer, this);
  } catch (...) {
    close_if_open(closing_);
    close_if_open(watching_);
    close_if_open(timer_);
    throw;
  }
}

CornerWatch::~CornerWatch() {
  SetEvent(closing_);
  thread_.join();
  CloseHandle(closing_);
  CloseHandle(watching_);
  close_if_open(timer_);
}

void CornerWatch::start() {
  const std::lock_guard lock(start_stop_mutex_);
  latch_.start_watching();
  {
    const std::lock_guard pointer_lock(pointer_mutex_);
    last_seen_.reset();
  }
  look();
  SetEvent(watching_);
}

void CornerWatch::stop() {
  const std::lock_guard lock(start_stop_mutex_);
  ResetEvent(watching_);
  latch_.stop_watching();
}

// Asleep while no watch is on; while one is, a look every period.
void CornerWatch::follow_pointer() {
  // A busy machine must not keep the emergency stop from looking.
  run_this_thread_ahead_of_ordinary_work();
  while (sleep_until_watching() && sleep_one_period()) {
    look();
  }
}

// False once the watch is being destroyed.
bool CornerWatch::sleep_until_watching() {
  const HANDLE events[] = {closing_, watching_};
  return WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

bool CornerWatch::sleep_one_period() {
  using Ticks = std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>;
  LARGE_INTEGER due{};
  due.QuadPart = -Ticks(poll_period).count();  // relative, in 100 ns units
  if (timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
    const HANDLE objects[] = {closing_, timer_};
    return WaitForMultipleObjects(2, objects, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
  }
  return WaitForSingleObject(closing_, static_cast<DWORD>(poll_period.count())) == WAIT_TIMEOUT;
}

// The desktop's monitors are read only when the pointer has moved since the
// last look: through a run it mostly rests where the last click left it, and
// under Wine each reading of the monitors costs about as much as the
// pointer's.
void CornerWatch::look() {
  const std::lock_guard lock(pointer_mutex_);
  const auto pointer = cursor_position();
  if (!pointer || pointer == last_seen_) {
    return;
  }
  last_seen_ = pointer;
  latch_.observe(*pointer, monitor_areas());
}

}  // namespace tavori::win32

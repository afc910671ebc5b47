#pragma once

#include <windows.h>

#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "platform/shared/corner_latch.h"

namespace tavori::win32 {

// The emergency stop's eyes on Windows. While a watch is on, a thread of its
// own reads where the pointer is every 10 ms and shows it to the latch;
// between watches that thread sleeps on an event and costs nothing.
//
// Reading the pointer, rather than a low-level mouse hook that would see
// every movement: Windows removes such a hook without a word once it answers
// slowly, and the emergency stop would silently be gone with it.
//
// `pointer_mutex` is held while the pointer is read for the latch, and by
// the mouse while it clicks: the watch then never reads the pointer between
// a click's admission and its arrival, where the place the previous click
// left it (perhaps a corner) would look like the user's doing.
class CornerWatch {
 public:
  CornerWatch(CornerLatch& latch, std::mutex& pointer_mutex);
  ~CornerWatch();
  CornerWatch(const CornerWatch&) = delete;
  CornerWatch& operator=(const CornerWatch&) = delete;

  // A new watch: forgets any earlier visit and reads the pointer at once, so
  // a pointer already in a corner counts.
  void start();
  void stop();

 private:
  void follow_pointer();
  bool sleep_until_watching();
  bool sleep_one_period();
  void look();

  CornerLatch& latch_;
  std::mutex& pointer_mutex_;
  std::mutex start_stop_mutex_;
  HANDLE closing_ = nullptr;            // manual reset: set once, when the watch is destroyed
  HANDLE watching_ = nullptr;           // manual reset: set while a watch is on
  HANDLE timer_ = nullptr;              // the poll's period; null where Windows makes no timer
  std::optional<ScreenPos> last_seen_;  // under pointer_mutex_
  std::thread thread_;
};

// Shows `latch` where the pointer is now, on a desktop of `monitors`. A
// pointer Windows will not report is no visit.
void show_pointer_to(CornerLatch& latch, std::span<const MonitorRect> monitors);

}  // namespace tavori::win32

#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/shared/corner_latch.h"
#include "platform/x11/connection.h"
#include "platform/x11/monitors.h"
#include "platform/x11/wake_signal.h"

namespace tavori::x11 {

// Follows the pointer for the emergency stop while a corner watch is on. A
// thread of its own sleeps in poll() on a connection of its own and wakes for
// the server's XInput2 raw motion events, which report the user's hand
// whatever window has the pointer or a grab; it then reads where the pointer
// is and hands that to the latch. The program's own XTest motions carry the
// coordinates they were sent with and are told apart by them, so while
// nobody touches the mouse a run's clicks cost the watch nothing. While no
// watch is on no motion is asked for and the thread sleeps.
//
// It also keeps the monitors' layout, read again at each start and whenever
// RandR announces a change, so a click needs no round trip to learn it.
class PointerWatch {
 public:
  explicit PointerWatch(CornerLatch& latch);  // throws std::runtime_error
  ~PointerWatch();
  PointerWatch(const PointerWatch&) = delete;
  PointerWatch& operator=(const PointerWatch&) = delete;

  void start();
  void stop();

  // The program's own motion to `target` is about to go out.
  void expect_own_motion(ScreenPos target);

  // Before a click: when the pointer may have moved by another hand since
  // the latch last heard where it is, tells the latch where `read` finds it
  // now (a reading on the caller's own connection, one round trip).
  void settle_unread_movement(const std::function<ScreenPos()>& read);

  std::vector<MonitorRect> monitors() const;

 private:
  bool needs_reading() const;
  void reading_taken(std::uint64_t mark);
  void listen();
  void apply_wanted_selection();
  void handle_pending_events();
  void handle_queued_events();
  bool is_users_motion(const XEvent& event);
  void read_monitors();
  void take_reading();

  CornerLatch& latch_;
  DisplayPtr display_;
  MonitorLayout layout_;
  std::optional<int> xinput_opcode_;  // none: movements cannot be followed
  int randr_event_base_ = -1;
  WakeSignal wake_;

  std::atomic<bool> wanted_{false};
  std::atomic<std::uint64_t> starts_{0};
  bool selected_ = false;  // the thread's own, as the next one
  std::uint64_t starts_handled_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> movements_{0};
  std::atomic<std::uint64_t> read_up_to_{0};

  mutable std::mutex mutex_;  // what both sides share below
  std::deque<ScreenPos> own_motions_;
  std::vector<MonitorRect> monitors_;

  std::thread thread_;
};

}  // namespace tavori::x11

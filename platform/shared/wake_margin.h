#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>

namespace tavori {

// How long before a deadline a wait stops sleeping and finishes on the clock:
// as late as the earliest one in ten of the latest wake-ups came. Every
// wake-up is at least about that late on a given machine (the time it takes
// to be woken at all), so waking that much early takes it off almost every
// wait and spends next to nothing awake. The rest of a late wake-up is the
// scheduler's and varies: covering it would mean waiting awake that long on
// most waits, which costs a core's time and, with other work on the machine,
// is exactly when the scheduler takes the CPU from a thread that keeps
// running. Before any wake-up is known the wait sleeps all the way.
class WakeMargin {
 public:
  using Duration = std::chrono::nanoseconds;
  static constexpr Duration largest{2'000'000};
  // How many of the latest wake-ups it remembers.
  static constexpr std::size_t remembered = 64;

  Duration current() const;
  // How far past the asked time a sleep returned.
  void record_lateness(Duration late);

 private:
  std::array<Duration, remembered> recent_{};
  std::size_t recorded_ = 0;  // up to `remembered`
  std::size_t next_ = 0;      // where the next one goes
};

// One wait object's margin, learnt from all its waits: the test round and a
// run's worker can wait at once, and each copies it out whole, waits with its
// copy and stores it back.
class SharedWakeMargin {
 public:
  WakeMargin read() const {
    std::lock_guard lock(mutex_);
    return margin_;
  }
  void store(const WakeMargin& margin) {
    std::lock_guard lock(mutex_);
    margin_ = margin;
  }

 private:
  mutable std::mutex mutex_;
  WakeMargin margin_;
};

}  // namespace tavori

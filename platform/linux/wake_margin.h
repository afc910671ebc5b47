#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace tavori::linux_desktop {

// How long before a deadline a wait should stop sleeping so that the kernel's
// late wake-up still lands before it: as late as 19 of the last 20 wake-ups
// were. A quiet machine keeps it small; one that keeps waking late raises it
// within a few waits. The rare stall is left late: covering it would mean
// waiting awake that long every time.
//
// Waiting awake only pays while the CPU is there for the taking. When other
// work wants it, the scheduler takes it from a thread that keeps running and
// hands it back milliseconds later, while a thread that slept gets it back
// at once; so after a wait was taken off the CPU while awake, the next waits
// sleep nearly to their deadline, for twice as many waits each time it
// happens again, until a long spell of waits kept the CPU.
class WakeMargin {
 public:
  using Duration = std::chrono::nanoseconds;
  static constexpr Duration smallest{20'000};
  static constexpr Duration largest{2'000'000};
  // How many of the latest wake-ups it remembers.
  static constexpr std::size_t remembered = 64;
  // Waits that keep the smallest margin after one was taken off the CPU,
  // the first time and at most.
  static constexpr int waits_after_preemption = 32;
  static constexpr int most_waits_after_preemption = 4096;
  // Waits awake that kept the CPU after which a preemption counts as the first.
  static constexpr int waits_to_trust_the_cpu = 256;

  Duration current() const;
  // How far past the asked time a sleep returned.
  void record_lateness(Duration late);
  // How the time awake before the deadline went: whether the scheduler took
  // the CPU away meanwhile.
  void record_awake(bool lost_cpu);

 private:
  std::array<Duration, remembered> recent_{};
  std::size_t recorded_ = 0;  // up to `remembered`
  std::size_t next_ = 0;      // where the next one goes
  int sleepy_waits_left_ = 0;
  int sleepy_waits_next_time_ = waits_after_preemption;
  int waits_awake_on_cpu_ = 0;  // since the last preemption
};

}  // namespace tavori::linux_desktop

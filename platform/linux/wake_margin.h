#pragma once

#include <chrono>

namespace tavori::linux_desktop {

// How long before a deadline a wait should stop sleeping so that the kernel's
// late wake-up still lands before it. Learnt from the wake-ups so far, as a
// smoothed mean of their lateness plus four smoothed deviations (the way TCP
// sizes its retransmission timer): a quiet machine keeps it small, and one
// late wake-up raises it at once and only slowly lets it fall back.
//
// Waiting awake only pays while the CPU is there for the taking. When other
// work wants it, the scheduler takes it from a thread that keeps running and
// hands it back milliseconds later, while a thread that slept gets it back
// at once; so after a wait was taken off the CPU while awake, the next waits
// sleep nearly to their deadline.
class WakeMargin {
 public:
  using Duration = std::chrono::nanoseconds;
  static constexpr Duration smallest{20'000};
  static constexpr Duration largest{2'000'000};
  // Waits that keep the smallest margin after one was taken off the CPU.
  static constexpr int waits_after_preemption = 32;

  Duration current() const;
  // How far past the asked time a sleep returned.
  void record_lateness(Duration late);
  // The wait lost the CPU while it waited awake.
  void record_preempted();

 private:
  int sleepy_waits_left_ = 0;
  // A first wait before anything is known: a typical idle machine's wake-up.
  double mean_ns_ = 50'000;
  double deviation_ns_ = 25'000;
};

}  // namespace tavori::linux_desktop

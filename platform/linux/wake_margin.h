#pragma once

#include <chrono>

namespace tavori::linux_desktop {

// How long before a deadline a wait should stop sleeping so that the kernel's
// late wake-up still lands before it. Learnt from the wake-ups so far, as a
// smoothed mean of their lateness plus four smoothed deviations (the way TCP
// sizes its retransmission timer): a quiet machine keeps it small, and one
// late wake-up raises it at once and only slowly lets it fall back.
class WakeMargin {
 public:
  using Duration = std::chrono::nanoseconds;
  static constexpr Duration smallest{20'000};
  static constexpr Duration largest{2'000'000};

  Duration current() const;
  // How far past the asked time a sleep returned.
  void record_lateness(Duration late);

 private:
  // A first wait before anything is known: a typical idle machine's wake-up.
  double mean_ns_ = 50'000;
  double deviation_ns_ = 25'000;
};

}  // namespace tavori::linux_desktop

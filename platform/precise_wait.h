#pragma once

#include <memory>

namespace tavori {

// Largest wait in seconds the program accepts: a steady clock deadline in
// nanoseconds must still fit after it.
inline constexpr double max_wait_seconds = 4.0e9;

// Sleeps at least the asked time and as little longer as the system allows,
// without burning a core. Zero or less waits nothing.
class PreciseWait {
 public:
  virtual ~PreciseWait() = default;
  virtual void wait(double seconds) = 0;
};

std::shared_ptr<PreciseWait> make_precise_wait();

}  // namespace tavori

#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tavori::testing {

// Asks `done` every `step` until it holds or `timeout` has passed, for what
// another thread makes true; returns whether it held.
inline bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                       std::chrono::milliseconds step) {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= give_up) {
      return false;
    }
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace tavori::testing

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/click_log.h"

namespace tavori::bench {

using testing::ButtonEvent;

// One line of the timed_click_logger fixture.
struct TimedEvent {
  enum class Kind { press, release, key, damage, map };
  Kind kind = Kind::press;
  ButtonEvent button;           // press and release
  std::string name;             // "f8" or "f9" for a key, the window for a map
  unsigned long server_ms = 0;  // the X server's stamp; none for a map
  long long received_us = 0;    // CLOCK_MONOTONIC when the fixture read it
};

std::optional<TimedEvent> parse_timed_event(const std::string& line);

// The timed_click_logger fixture in its window on a display, ready once made.
class TimedClickLogger {
 public:
  struct Watch {
    bool keys = false;
    bool maps = false;
    std::string damage_window;  // empty: no repaints reported
  };

  // Throws std::runtime_error when the window is not mapped within 5 seconds.
  TimedClickLogger(testing::ClickLogger::Area area, const std::string& display, const Watch& watch);

  // The next event, or nothing when none comes within `timeout`.
  std::optional<TimedEvent> next(std::chrono::milliseconds timeout);
  // Events until `count` presses have come or none came for `quiet`.
  std::vector<TimedEvent> until_presses(std::size_t count, std::chrono::milliseconds quiet);

 private:
  testing::ChildProcess process_;
};

// CLOCK_MONOTONIC in microseconds, the clock the fixture stamps with.
long long monotonic_us();

}  // namespace tavori::bench

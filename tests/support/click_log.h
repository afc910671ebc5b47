#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace tavori::testing {

// A button event as the click_logger fixture prints it:
// "press <button> <x_root> <y_root> <server ms> <monotonic µs>" or "release …".
struct ButtonEvent {
  bool press = false;
  int button = 0;
  int x = 0;
  int y = 0;
  unsigned long server_time_ms = 0;
  long long received_us = 0;  // CLOCK_MONOTONIC when the fixture read it
};

std::optional<ButtonEvent> parse_button_event(const std::string& line);

// Any line of the fixture: a button event, or what its options asked to watch.
struct LoggedEvent {
  enum class Kind { press, release, key, damage, map };
  Kind kind = Kind::press;
  ButtonEvent button;           // press and release
  std::string name;             // "f8" or "f9" for a key, the window for a map
  unsigned long server_ms = 0;  // the X server's stamp; none for a map
  long long received_us = 0;    // CLOCK_MONOTONIC when the fixture read it
};

std::optional<LoggedEvent> parse_logged_event(const std::string& line);

// Where the click_logger's window lies on the screen.
struct LoggerArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// What the click_logger reports beside the button events.
struct LoggerWatch {
  bool keys = false;          // raw F8/F9 presses
  bool maps = false;          // top-level windows becoming viewable
  std::string damage_window;  // repaints of this window; empty: none
};

// The click_logger fixture running in a window of its own on DISPLAY (or on
// the display given), ready for clicks once the object is made.
class ClickLogger {
 public:
  using Area = LoggerArea;
  using Watch = LoggerWatch;

  // Throws std::runtime_error when the window is not mapped within 5 seconds.
  explicit ClickLogger(Area area, const std::string& display = {}, const Watch& watch = {});

  // The next button event, or nothing when none comes within `timeout`.
  std::optional<ButtonEvent> next_event(std::chrono::milliseconds timeout);
  // Waits for `count` button events; fewer when they stop coming for `timeout`.
  std::vector<ButtonEvent> events(std::size_t count, std::chrono::milliseconds timeout);
  // Up to `count` presses within `timeout` in all; releases are passed over.
  std::vector<ButtonEvent> presses(std::size_t count, std::chrono::milliseconds timeout);

  // The next line of any kind, or nothing when none comes within `timeout`.
  std::optional<LoggedEvent> next(std::chrono::milliseconds timeout);
  // Lines of every kind until `count` presses have come or none came for `quiet`.
  std::vector<LoggedEvent> until_presses(std::size_t count, std::chrono::milliseconds quiet);

 private:
  ChildProcess process_;
};

// Where the build put the fixture's program.
const char* click_logger_path();

// CLOCK_MONOTONIC in microseconds, the clock the fixture stamps with.
long long monotonic_us();

}  // namespace tavori::testing

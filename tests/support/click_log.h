#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace tavori::testing {

// One line of the click_logger fixture:
// "press <button> <x_root> <y_root> <server time ms>" or "release …".
struct ButtonEvent {
  bool press = false;
  int button = 0;
  int x = 0;
  int y = 0;
  unsigned long server_time_ms = 0;
};

std::optional<ButtonEvent> parse_button_event(const std::string& line);

// The click_logger fixture running in a window of its own on DISPLAY (or on
// the display given), ready for clicks once the object is made.
class ClickLogger {
 public:
  struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };

  // Throws std::runtime_error when the window is not mapped within 5 seconds.
  explicit ClickLogger(Area area, const std::string& display = {});

  // The next button event, or nothing when none comes within `timeout`.
  std::optional<ButtonEvent> next_event(std::chrono::milliseconds timeout);
  // Waits for `count` button events; fewer when they stop coming for `timeout`.
  std::vector<ButtonEvent> events(std::size_t count, std::chrono::milliseconds timeout);

 private:
  ChildProcess process_;
};

// Where the build put the fixture's program.
const char* click_logger_path();

}  // namespace tavori::testing

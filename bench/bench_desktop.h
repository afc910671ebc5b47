#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/click_log.h"
#include "tests/support/xvfb_server.h"

namespace tavori::bench {

struct Point {
  int x;
  int y;
  friend bool operator==(const Point&, const Point&) = default;
};

// The fields in the order the Tab key visits them after the two record buttons.
enum class Field { loop_count, step_delay, loop_delay, jitter, countdown };

// A private X server with the real Tavori on it, and the user's hand: the
// pointer and F6..F9 through XTest on a connection of its own (a key sent
// this way costs no process start), typing through xdotool.
class BenchDesktop {
 public:
  // Where the other application's two buttons are; its window lies beside
  // Tavori's, which opens at the top left.
  static constexpr Point delete_point{812, 455};
  static constexpr Point confirm_point{1003, 322};
  static constexpr testing::ClickLogger::Area other_application{600, 100, 600, 600};

  BenchDesktop();
  ~BenchDesktop();
  BenchDesktop(const BenchDesktop&) = delete;
  BenchDesktop& operator=(const BenchDesktop&) = delete;

  const std::string& display() const { return server_.display(); }
  testing::ChildProcess::Options on_display() const;

  // Starts the program and returns once its window is viewable. Throws
  // std::runtime_error when it does not appear within 10 seconds.
  void start_tavori(const std::string& program);
  pid_t tavori_pid() const { return tavori_->pid(); }
  // As xdotool prints it (decimal).
  const std::string& window_id() const { return window_id_; }
  // CLOCK_MONOTONIC µs just before the program was started.
  long long started_at_us() const { return started_at_us_; }

  // F6 over the delete point, F7 over the confirm point.
  void record_targets();
  void set_fields(const std::vector<std::pair<Field, std::string>>& values);
  // Takes the keyboard focus from Tavori, so no text cursor blinks in its window.
  void focus_elsewhere();

  void press_key(KeySym key);
  void move_pointer(Point to);

 private:
  void xdotool(const std::vector<std::string>& arguments);

  testing::XvfbServer server_;
  Display* hand_ = nullptr;
  std::unique_ptr<testing::ChildProcess> tavori_;
  std::string window_id_;
  long long started_at_us_ = 0;
};

}  // namespace tavori::bench

#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/click_log.h"
#include "tests/support/xvfb_server.h"

namespace tavori::testing {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The fields in the order the Tab key visits them after the two record buttons.
enum class Field { loop_count, step_delay, loop_delay, jitter, countdown };

// Tavori on a private desktop, driven as a user would: a private X server,
// the real program on it, the other application (the click_logger window)
// beside it, and the user's hand: the pointer and keys through XTest on a
// connection of its own (a key sent this way costs no process start), typing
// through xdotool. What the user does is confirmed before it returns; what
// cannot be done throws std::runtime_error.
//
//   TavoriDesktop desktop;
//   desktop.show_other_application();
//   desktop.start_tavori(TAVORI_PATH);
//   desktop.record_targets();
//   desktop.set_fields({{Field::loop_count, "3"}, {Field::countdown, "0"}});
//   desktop.press_key(XK_F8);
//   const auto clicks = desktop.other_application().presses(6, 5s);
class TavoriDesktop {
 public:
  // Where the other application's two buttons are; its window lies beside
  // Tavori's, which opens at the top left.
  static constexpr Point delete_point{812, 455};
  static constexpr Point confirm_point{1003, 322};
  static constexpr LoggerArea other_application_area{600, 100, 600, 600};

  // `server_arguments` go to Xvfb as they are, e.g. {"-screen", "1", "800x600x24"}.
  explicit TavoriDesktop(const std::vector<std::string>& server_arguments = {});
  ~TavoriDesktop();
  TavoriDesktop(const TavoriDesktop&) = delete;
  TavoriDesktop& operator=(const TavoriDesktop&) = delete;

  const std::string& display() const { return server_.display(); }
  // For programs started on this desktop (on one screen of it, if given);
  // Tavori's own runs with its standard error merged, so its messages can be read.
  ChildProcess::Options on_display(bool merge_stderr = false,
                                   std::optional<int> screen = std::nullopt) const;

  // Opens (or opens again, with other watches) the other application.
  ClickLogger& show_other_application(const LoggerWatch& watch = {},
                                      LoggerArea area = other_application_area);
  ClickLogger& other_application();

  // What a session adds to the environment a program starts in.
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts the program and returns once its window is viewable; throws when
  // it does not appear within 10 seconds. A copy started before is ended first.
  void start_tavori(const std::string& program, const Environment& session = {});
  ChildProcess& tavori();
  // As xdotool prints it (decimal).
  const std::string& window_id() const { return window_id_; }
  // CLOCK_MONOTONIC µs just before the program was started.
  long long started_at_us() const { return started_at_us_; }

  // Another copy of the program, not waited for and not this desktop's Tavori.
  std::unique_ptr<ChildProcess> launch(const std::string& program, const Environment& session = {},
                                       std::optional<int> screen = std::nullopt) const;
  // The id of a viewable window whose name matches the regular expression,
  // on any screen, once there is one (10 s at most).
  std::optional<std::string> wait_for_window(const std::string& name) const;
  // The same for Tavori's main window (not one of its message boxes).
  std::optional<std::string> wait_for_tavori_window() const;

  // F6 over the delete point, F7 over the confirm point.
  void record_targets();
  // Rests the pointer on a point and presses the key, as the user records a target.
  void record(KeySym key, Point at);
  // Replaces the fields' texts (an empty one clears the field) through the
  // keyboard, after giving Tavori the focus, in any order and over many calls.
  void set_fields(const std::vector<std::pair<Field, std::string>>& values);
  // Takes the keyboard focus from Tavori, so no text cursor blinks in its window.
  void focus_elsewhere();
  // Returns once Tavori's window has handled every event the X server sent
  // it so far (the typing of set_fields included), or after 5 s.
  bool wait_until_tavori_took_its_events();

  void press_key(KeySym key);
  void move_pointer(Point to);
  void xdotool(const std::vector<std::string>& arguments) const;

  // Ends the X server at once, as a crash would. The hand's connection goes with it.
  void kill_server();

 private:
  XvfbServer server_;
  Display* hand_ = nullptr;
  std::unique_ptr<ClickLogger> other_application_;
  std::unique_ptr<ChildProcess> tavori_;
  std::string window_id_;
  long long started_at_us_ = 0;
  // Where Tab has taken the focus in Tavori's window, as a Field; it starts on
  // the first record button, two places before the first field.
  int focused_field_ = -2;
  long pings_sent_ = 0;
};

}  // namespace tavori::testing

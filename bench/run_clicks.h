#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/click_log.h"
#include "tests/support/tavori_desktop.h"

namespace tavori::bench {

using testing::ButtonEvent;
using testing::ClickLogger;
using testing::Field;
using testing::LoggedEvent;
using testing::monotonic_us;
using testing::Point;
using testing::TavoriDesktop;

// The settings of one run, as typed into Tavori's fields.
struct RunSettings {
  int rounds = 1;
  std::string step_delay = "0";
  std::string interval = "0";
};

// Records both targets, types the settings with countdown 0 and takes the
// focus away: F8 starts the run then.
void prepare_run(TavoriDesktop& desktop, const RunSettings& settings);

// Every event of a run of `rounds` rounds, read until the last press and a
// little after it. Throws std::runtime_error unless there are exactly two
// presses and two releases of button 1 per round, alternately on the delete
// and the confirm point to the pixel: a lost, extra or misplaced click is a
// failed run, not a figure.
std::vector<LoggedEvent> checked_run_events(ClickLogger& logger, int rounds,
                                            std::chrono::milliseconds quiet);

// The events of one kind, in their order.
std::vector<LoggedEvent> only(const std::vector<LoggedEvent>& events, LoggedEvent::Kind kind);

// The presses and releases among them, in their order.
std::vector<ButtonEvent> buttons_of(const std::vector<LoggedEvent>& events);

// A clicker other than Tavori (xdotool, the reference clicker) run on a
// desktop of its own: its checked events, as checked_run_events gives them.
// Throws std::runtime_error as that does, and when the clicker fails.
// `cpu_ms`, when given, receives the CPU time the clicker used.
std::vector<LoggedEvent> run_peer(const std::vector<std::string>& command,
                                  const RunSettings& settings, std::chrono::milliseconds quiet,
                                  double* cpu_ms = nullptr);

double seconds_of(const std::string& text);

// The reference clicker's command for the same rounds at the two points.
std::vector<std::string> reference_clicker_command(const RunSettings& settings);

}  // namespace tavori::bench

#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_desktop.h"
#include "bench/timed_log.h"

namespace tavori::bench {

// The settings of one run, as typed into Tavori's fields.
struct RunSettings {
  int rounds = 1;
  std::string step_delay = "0";
  std::string interval = "0";
};

// Records both targets, types the settings with countdown 0 and takes the
// focus away: F8 starts the run then.
void prepare_run(BenchDesktop& desktop, const RunSettings& settings);

// Every event of a run of `rounds` rounds, read until the last press and a
// little after it. Throws std::runtime_error unless there are exactly two
// presses and two releases of button 1 per round, alternately on the delete
// and the confirm point to the pixel: a lost, extra or misplaced click is a
// failed run, not a figure.
std::vector<TimedEvent> checked_run_events(TimedClickLogger& logger, int rounds,
                                           std::chrono::milliseconds quiet);

// The events of one kind, in their order.
std::vector<TimedEvent> only(const std::vector<TimedEvent>& events, TimedEvent::Kind kind);

// The same check for clicks read with the tests' ClickLogger.
void check_clicks(const std::vector<testing::ButtonEvent>& events, int rounds);

double seconds_of(const std::string& text);

}  // namespace tavori::bench

// Figure 1: how closely the time between two clicks matches what was asked,
// and what a long run costs beyond its asked waits.

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "bench/figures.h"
#include "bench/process_usage.h"
#include "bench/round_trip.h"
#include "bench/run_clicks.h"
#include "bench/summary.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;

struct Gaps {
  std::vector<double> server_error_ms;    // from the server's ms stamps
  std::vector<double> received_error_ms;  // from the fixture's µs clock
  int shorter_than_asked = 0;             // by the server's stamps
};

// Within a round the confirm click waits the step delay after the delete
// click; the next round's delete click waits the interval and the step delay.
// Rounded to the µs, so 0.1 + 0.05 s is 150 ms and not a hair more.
double asked_ms(std::size_t gap_index, double step, double interval) {
  return std::round(1e6 * (gap_index % 2 == 1 ? step : interval + step)) / 1e3;
}

Gaps gaps_of(const std::vector<TimedEvent>& presses, double step, double interval) {
  Gaps gaps;
  for (std::size_t i = 1; i < presses.size(); ++i) {
    const double asked = asked_ms(i, step, interval);
    const double server = static_cast<double>(presses[i].server_ms - presses[i - 1].server_ms);
    const double received = (presses[i].received_us - presses[i - 1].received_us) / 1000.0;
    gaps.server_error_ms.push_back(server - asked);
    gaps.received_error_ms.push_back(received - asked);
    // Stamps cut to whole milliseconds can shorten a gap by under 1 ms, so a
    // gap below the asked whole milliseconds was truly short.
    gaps.shorter_than_asked += server < asked ? 1 : 0;
  }
  return gaps;
}

std::chrono::milliseconds quiet_after(const RunSettings& settings) {
  const double round_s = 2 * seconds_of(settings.step_delay) + seconds_of(settings.interval);
  return 5s + std::chrono::milliseconds(static_cast<int>(2000 * round_s));
}

struct RunCost {
  double all_threads_ms = 0;  // utime+stime, the ended worker's too
  double ui_thread_ms = 0;    // schedstat of the main thread
};

// `cost`, when given, receives the CPU time Tavori used from F8 to the end
// of the run.
std::vector<TimedEvent> run_tavori(const BenchPlan& plan, const RunSettings& settings,
                                   RunCost* cost = nullptr) {
  BenchDesktop desktop;
  TimedClickLogger logger(BenchDesktop::other_application, desktop.display(),
                          {.keys = true, .maps = false, .damage_window = {}});
  desktop.start_tavori(plan.tavori);
  prepare_run(desktop, settings);
  const ProcessUsage before = read_process_usage(desktop.tavori_pid());
  desktop.press_key(XK_F8);
  std::vector<TimedEvent> events =
      checked_run_events(logger, settings.rounds, quiet_after(settings));
  if (cost != nullptr) {
    const ProcessUsage after = read_process_usage(desktop.tavori_pid());
    cost->all_threads_ms = 1000.0 * (after.cpu_ticks - before.cpu_ticks) / clock_ticks_per_second();
    cost->ui_thread_ms = (after.ui_thread_on_cpu_ns - before.ui_thread_on_cpu_ns) / 1e6;
  }
  return events;
}

// The same rounds as one chained xdotool command with its own sleeps: the
// step delay before each click, the interval after each round but the last.
std::vector<std::string> xdotool_rounds(const RunSettings& settings) {
  std::vector<std::string> command = {"xdotool"};
  for (int round = 1; round <= settings.rounds; ++round) {
    for (const Point point : {BenchDesktop::delete_point, BenchDesktop::confirm_point}) {
      command.insert(command.end(),
                     {"sleep", settings.step_delay, "mousemove", std::to_string(point.x),
                      std::to_string(point.y), "click", "--delay", "0", "1"});
    }
    if (round < settings.rounds) {
      command.insert(command.end(), {"sleep", settings.interval});
    }
  }
  return command;
}

std::vector<TimedEvent> run_xdotool(const RunSettings& settings) {
  BenchDesktop desktop;
  TimedClickLogger logger(BenchDesktop::other_application, desktop.display(),
                          {.keys = false, .maps = false, .damage_window = {}});
  testing::ChildProcess clicker(xdotool_rounds(settings), desktop.on_display());
  std::vector<TimedEvent> events =
      checked_run_events(logger, settings.rounds, quiet_after(settings));
  if (clicker.wait(5s) != 0) {
    throw std::runtime_error("xdotool did not finish cleanly");
  }
  return events;
}

struct TimingResult {
  Summary received;  // excess by the logger's µs clock
  Summary server;    // excess by the server's ms stamps
  int shorter_than_asked = 0;
};

TimingResult timing_of(const RunSettings& settings, const std::vector<TimedEvent>& events) {
  const Gaps gaps = gaps_of(only(events, TimedEvent::Kind::press), seconds_of(settings.step_delay),
                            seconds_of(settings.interval));
  return {summarize(gaps.received_error_ms), summarize(gaps.server_error_ms),
          gaps.shorter_than_asked};
}

std::vector<std::string> timing_row(const std::string& clicker, const RunSettings& settings,
                                    const std::string& load, const TimingResult& timing) {
  const Summary& received = timing.received;
  const Summary& server = timing.server;
  return {clicker,
          settings.step_delay,
          settings.interval,
          std::to_string(settings.rounds),
          load,
          fixed(received.mean, 3),
          fixed(received.p50, 3),
          fixed(received.p99, 3),
          fixed(received.min, 3),
          fixed(received.max, 3),
          fixed(server.mean, 2) + " / " + fixed(server.p99, 0),
          std::to_string(timing.shorter_than_asked)};
}

// Tavori's p99 at most half of xdotool's in the same run, and under 1 ms
// whenever xdotool's is under 2 ms; never a gap shorter than asked.
GoalRow timing_goal(const RunSettings& settings, const TimingResult& tavori,
                    const TimingResult& xdotool) {
  const double bound =
      xdotool.received.p99 < 2 ? std::min(1.0, xdotool.received.p99 / 2) : xdotool.received.p99 / 2;
  const auto cell = [](const TimingResult& timing) {
    return fixed(timing.received.p99, 3) + " ms (" + std::to_string(timing.shorter_than_asked) +
           " short)";
  };
  return {"1. click gap beyond the asked time, p99, step delay " + settings.step_delay + " s",
          "≤ half xdotool's p99, under 1 ms when xdotool's is under 2 ms; none short",
          cell(tavori),
          cell(xdotool),
          "—",
          tavori.received.p99 <= bound && tavori.shorter_than_asked == 0};
}

// What a round at 10 ms costs on this machine at the least beyond its waits:
// each of its two clicks waits for the server right after a sleep, and a
// server that slept through the wait has to be woken first. The median of
// 200 round trips, each after a 10 ms sleep, in µs.
double round_trip_after_sleep_us() {
  testing::XvfbServer server;
  return median_round_trip_us(server.display(), 200, 10ms);
}

struct LongRun {
  double asked_from_f8_ms = 0;
  double f8_to_last_ms = 0;
  double excess_per_round_from_f8_ms = 0;
  double excess_per_round_ms = 0;         // first to last click, logger's clock
  double server_excess_per_round_ms = 0;  // first to last click, server stamps
};

// `from_f8`: the run was started by an F8 press that the logger saw.
LongRun long_run_of(const RunSettings& settings, const std::vector<TimedEvent>& events,
                    bool from_f8) {
  const auto presses = only(events, TimedEvent::Kind::press);
  const double step = seconds_of(settings.step_delay);
  const double interval = seconds_of(settings.interval);
  const int rounds = settings.rounds;
  double asked_between_ms = 0;
  for (std::size_t i = 1; i < presses.size(); ++i) {
    asked_between_ms += asked_ms(i, step, interval);
  }
  LongRun run;
  run.excess_per_round_ms =
      ((presses.back().received_us - presses.front().received_us) / 1000.0 - asked_between_ms) /
      rounds;
  run.server_excess_per_round_ms =
      (static_cast<double>(presses.back().server_ms - presses.front().server_ms) -
       asked_between_ms) /
      rounds;
  if (from_f8) {
    const auto keys = only(events, TimedEvent::Kind::key);
    if (keys.empty() || keys.front().name != "f8") {
      throw std::runtime_error("the F8 press was not seen");
    }
    run.asked_from_f8_ms = std::round(1e6 * (rounds * 2 * step + (rounds - 1) * interval)) / 1e3;
    run.f8_to_last_ms = (presses.back().received_us - keys.front().received_us) / 1000.0;
    run.excess_per_round_from_f8_ms = (run.f8_to_last_ms - run.asked_from_f8_ms) / rounds;
  }
  return run;
}

}  // namespace

MarkdownTable click_timing_table(const BenchPlan& plan) {
  MarkdownTable table;
  table.heading = "1. Click timing: time between consecutive clicks minus the asked time";
  table.columns = {"clicker",
                   "step delay (s)",
                   "interval (s)",
                   "rounds",
                   "load (1 min)",
                   "mean excess (ms)",
                   "p50 (ms)",
                   "p99 (ms)",
                   "min (ms)",
                   "max (ms)",
                   "server stamps: mean / p99 (ms)",
                   "gaps shorter than asked"};
  // The peer runs where Tavori's own excess is largest and at the default
  // step delay; at 0.05 s it would only add time.
  struct Case {
    RunSettings settings;
    bool with_peer;
  };
  const Case cases[] = {{{plan.timing_rounds, "0.05", "0.1"}, false},
                        {{plan.timing_rounds, "0.3", "0.1"}, true},
                        {{plan.slow_timing_rounds, "1.0", "0.1"}, true}};
  for (const auto& [settings, with_peer] : cases) {
    const std::string load = load_average_1min();
    const TimingResult tavori = timing_of(settings, run_tavori(plan, settings));
    table.rows.push_back(timing_row("Tavori", settings, load, tavori));
    if (with_peer) {
      const std::string peer_load = load_average_1min();
      const TimingResult xdotool = timing_of(settings, run_xdotool(settings));
      table.rows.push_back(
          timing_row("xdotool, chained, its own `sleep`", settings, peer_load, xdotool));
      table.goals.push_back(timing_goal(settings, tavori, xdotool));
    }
  }
  table.notes = {
      "Asked time: the step delay between a round's two clicks, interval + step delay from a "
      "round's confirm click to the next round's delete click. Excess = measured − asked; goal: "
      "p99 under 1 ms, never negative.",
      "Excess columns: CLOCK_MONOTONIC µs at which the click logger read each button press off "
      "its X connection (the same path for both clicks of a gap, so a late read of the first "
      "click can make one gap look short: see min). Server stamps: the X server's own event "
      "times in whole milliseconds, each gap off by up to ±1 ms; they decide \"shorter than "
      "asked\", which a cut to whole milliseconds cannot fake.",
      "The excess includes the move and the click themselves. After a wait Tavori reads the "
      "pointer (the corner check), then sends the move and the click and waits for the server "
      "to have handled both: two X round trips per click. xdotool reads the pointer twice "
      "before it moves it and sends the click without waiting: two round trips.",
      "xdotool runs the same rounds right after Tavori's at the same settings, as the peer under "
      "the same load: what a plain sleep-and-click gets from this machine. As it does not wait "
      "for the server, a click the server handles late can leave the next gap short; Tavori's "
      "wait only begins once the server has handled the click."};
  if (plan.slow_timing_rounds < plan.timing_rounds) {
    table.notes.push_back("Step delay 1.0 s runs " + std::to_string(plan.slow_timing_rounds) +
                          " rounds instead of " + std::to_string(plan.timing_rounds) +
                          ", for Tavori and xdotool each, to keep the bench near ten minutes "
                          "(a round takes 2.1 s there).");
  }
  return table;
}

MarkdownTable long_run_table(const BenchPlan& plan) {
  MarkdownTable table;
  table.heading = "1b. Long runs: time beyond the asked waits";
  table.columns = {"clicker",
                   "rounds",
                   "step delay (s)",
                   "interval (s)",
                   "asked waits (s)",
                   "F8 to last click (s)",
                   "beyond asked, F8 to last click, per round (ms)",
                   "first to last click, per round (ms)",
                   "the same, server stamps (ms)",
                   "CPU per round: all threads / UI thread (ms)",
                   "load (1 min)"};
  const double woken_round_trip_us = round_trip_after_sleep_us();
  const double limit_per_round_ms = 2 * woken_round_trip_us / 1000;
  for (const int rounds : plan.long_run_rounds) {
    const std::string load = load_average_1min();
    const RunSettings settings{rounds, "0.01", "0.01"};
    RunCost cost;
    const LongRun run = long_run_of(settings, run_tavori(plan, settings, &cost), true);
    table.rows.push_back(
        {"Tavori", std::to_string(rounds), settings.step_delay, settings.interval,
         fixed(run.asked_from_f8_ms / 1000, 3), fixed(run.f8_to_last_ms / 1000, 3),
         fixed(run.excess_per_round_from_f8_ms, 3), fixed(run.excess_per_round_ms, 3),
         fixed(run.server_excess_per_round_ms, 3),
         fixed(cost.all_threads_ms / rounds, 2) + " / " + fixed(cost.ui_thread_ms / rounds, 3),
         load});
    table.goals.push_back({"1b. " + std::to_string(rounds) +
                               " rounds at 10 ms: beyond the asked "
                               "waits, per round",
                           "under 0.3 ms, not growing with the rounds",
                           fixed(run.excess_per_round_from_f8_ms, 3) + " ms", "—",
                           fixed(limit_per_round_ms, 3) + " ms",
                           run.excess_per_round_from_f8_ms < 0.3});
    if (rounds == plan.peer_long_run_rounds) {
      table.goals.push_back(
          {"1b. Tavori's CPU per round, " + std::to_string(rounds) + " rounds",
           "under 0.3 ms all threads / 0.1 ms UI thread",
           fixed(cost.all_threads_ms / rounds, 2) + " / " + fixed(cost.ui_thread_ms / rounds, 3) +
               " ms",
           "—", "—", cost.all_threads_ms / rounds < 0.3 && cost.ui_thread_ms / rounds < 0.1});
    }
  }
  {
    const std::string load = load_average_1min();
    const RunSettings settings{plan.peer_long_run_rounds, "0.01", "0.01"};
    const LongRun run = long_run_of(settings, run_xdotool(settings), false);
    table.rows.push_back({"xdotool, chained, its own `sleep`", std::to_string(settings.rounds),
                          settings.step_delay, settings.interval, "—", "—", "—",
                          fixed(run.excess_per_round_ms, 3),
                          fixed(run.server_excess_per_round_ms, 3), "—", load});
  }
  table.rows.push_back(
      {"limit: two X round trips after a sleep (" + fixed(woken_round_trip_us, 1) + " µs each)",
       "—", "—", "—", "—", "—", "—", fixed(limit_per_round_ms, 3), "—", "—", "—"});
  table.notes = {
      "Beyond asked, F8 to last click: from the F8 press to the last click as the click logger "
      "read them, minus two step delays per round and an interval between rounds, per round. "
      "Goal: under 0.3 ms per round, the same for 100, 1000 and 5000 rounds (no drift). It "
      "includes F8 to the first click (table 3) once.",
      "First to last click: the same from the first click, which xdotool has as well (its "
      "chain runs the same waits with its own `sleep`).",
      "Limit: a round's two clicks each wait for the server right after a sleep, when the "
      "server has slept too and must be woken first: the median of 200 XSync round trips on a "
      "fresh Xvfb, each after a 10 ms sleep, twice. No program that waits for its clicks to "
      "be handled gets below it on this machine.",
      "CPU: from F8 to the last click, utime+stime of all Tavori's threads (10 ms ticks, so "
      "100 rounds read to 0.1 ms a round), and the UI thread's own time on a CPU (schedstat); "
      "the UI thread redraws the round number on the status line every round."};
  return table;
}

}  // namespace tavori::bench

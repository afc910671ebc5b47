// Figure 1: how closely the time between two clicks matches what was asked,
// and what a long run costs beyond its asked waits; Tavori beside xdotool
// and beside the reference clicker (the limit), on a quiet and a busy machine.

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <thread>

#include "bench/figures.h"
#include "bench/machine_load.h"
#include "bench/process_usage.h"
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

Gaps gaps_of(const std::vector<LoggedEvent>& presses, double step, double interval) {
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

// `cost`, when given, receives the CPU time Tavori used from F8 to the end
// of the run.
std::vector<LoggedEvent> run_tavori(const BenchPlan& plan, const RunSettings& settings,
                                    RunCost* cost = nullptr) {
  TavoriDesktop desktop;
  ClickLogger& logger =
      desktop.show_other_application({.keys = true, .maps = false, .damage_window = {}});
  desktop.start_tavori(plan.tavori);
  prepare_run(desktop, settings);
  const ProcessUsage before = read_process_usage(desktop.tavori().pid());
  desktop.press_key(XK_F8);
  std::vector<LoggedEvent> events =
      checked_run_events(logger, settings.rounds, quiet_after(settings));
  if (cost != nullptr) {
    const ProcessUsage after = read_process_usage(desktop.tavori().pid());
    *cost = cost_between(before, after);
  }
  return events;
}

// The same rounds as one chained xdotool command with its own sleeps: the
// step delay before each click, the interval after each round but the last.
std::vector<std::string> xdotool_rounds(const RunSettings& settings) {
  std::vector<std::string> command = {"xdotool"};
  for (int round = 1; round <= settings.rounds; ++round) {
    for (const Point point : {TavoriDesktop::delete_point, TavoriDesktop::confirm_point}) {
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

std::vector<LoggedEvent> run_xdotool(const RunSettings& settings, double* cpu_ms = nullptr) {
  return run_peer(xdotool_rounds(settings), settings, quiet_after(settings), cpu_ms);
}

std::vector<LoggedEvent> run_reference(const RunSettings& settings, double* cpu_ms = nullptr) {
  return run_peer(reference_clicker_command(settings), settings, quiet_after(settings), cpu_ms);
}

constexpr const char* xdotool_name = "xdotool, chained, its own `sleep`";
constexpr const char* reference_name = "the limit: reference clicker";

struct TimingResult {
  Summary received;  // excess by the logger's µs clock
  Summary server;    // excess by the server's ms stamps
  int shorter_than_asked = 0;
};

TimingResult timing_of(const RunSettings& settings, const std::vector<LoggedEvent>& events) {
  const Gaps gaps = gaps_of(only(events, LoggedEvent::Kind::press), seconds_of(settings.step_delay),
                            seconds_of(settings.interval));
  return {summarize(gaps.received_error_ms), summarize(gaps.server_error_ms),
          gaps.shorter_than_asked};
}

std::vector<std::string> timing_row(const std::string& clicker, const RunSettings& settings,
                                    Machine machine, const std::string& load,
                                    const TimingResult& timing) {
  const Summary& received = timing.received;
  const Summary& server = timing.server;
  return {clicker,
          name_of(machine),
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

// Tavori's p99 no more than xdotool's and at most 1 ms above the limit's, in
// the same run; never a gap shorter than asked.
GoalRow timing_goal(const RunSettings& settings, Machine machine, const TimingResult& tavori,
                    const TimingResult& xdotool, const TimingResult& limit) {
  const auto cell = [](const TimingResult& timing) {
    return fixed(timing.received.p99, 3) + " ms (" + std::to_string(timing.shorter_than_asked) +
           " short)";
  };
  return {"1. click gap beyond the asked time, p99, step delay " + settings.step_delay + " s, " +
              name_of(machine),
          "≤ xdotool's, ≤ the limit's + 1 ms; none short",
          cell(tavori),
          cell(xdotool),
          cell(limit),
          tavori.received.p99 <= xdotool.received.p99 &&
              tavori.received.p99 <= limit.received.p99 + 1 && tavori.shorter_than_asked == 0};
}

struct LongRun {
  double asked_from_f8_ms = 0;
  double f8_to_last_ms = 0;
  double excess_per_round_from_f8_ms = 0;
  double excess_per_round_ms = 0;         // first to last click, logger's clock
  double server_excess_per_round_ms = 0;  // first to last click, server stamps
};

// `from_f8`: the run was started by an F8 press that the logger saw.
LongRun long_run_of(const RunSettings& settings, const std::vector<LoggedEvent>& events,
                    bool from_f8) {
  const auto presses = only(events, LoggedEvent::Kind::press);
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
    const auto keys = only(events, LoggedEvent::Kind::key);
    if (keys.empty() || keys.front().name != "f8") {
      throw std::runtime_error("the F8 press was not seen");
    }
    run.asked_from_f8_ms = std::round(1e6 * (rounds * 2 * step + (rounds - 1) * interval)) / 1e3;
    run.f8_to_last_ms = (presses.back().received_us - keys.front().received_us) / 1000.0;
    run.excess_per_round_from_f8_ms = (run.f8_to_last_ms - run.asked_from_f8_ms) / rounds;
  }
  return run;
}

std::vector<std::string> peer_long_run_row(const std::string& clicker, Machine machine,
                                           const RunSettings& settings, const LongRun& run,
                                           double cpu_ms, const std::string& load) {
  return {clicker,
          name_of(machine),
          std::to_string(settings.rounds),
          "—",
          "—",
          fixed(run.excess_per_round_ms, 3),
          fixed(run.server_excess_per_round_ms, 3),
          fixed(cpu_ms / settings.rounds, 2) + " / —",
          load};
}

void add_long_runs(const BenchPlan& plan, Machine machine, MarkdownTable& table) {
  const MachineLoad load_while_measuring(machine);
  std::vector<double> tavori_excess;
  // Compared with the peers at their number of rounds, which is one of Tavori's.
  std::optional<double> tavori_excess_at_peer_rounds;
  RunCost cost_at_peer_rounds;
  for (const int rounds : plan.long_run_rounds) {
    const std::string load = load_average_1min();
    const RunSettings settings{rounds, "0.01", "0.01"};
    RunCost cost;
    const LongRun run = long_run_of(settings, run_tavori(plan, settings, &cost), true);
    table.rows.push_back(
        {"Tavori", name_of(machine), std::to_string(rounds), fixed(run.f8_to_last_ms / 1000, 3),
         fixed(run.excess_per_round_from_f8_ms, 3), fixed(run.excess_per_round_ms, 3),
         fixed(run.server_excess_per_round_ms, 3),
         fixed(cost.all_threads_ms / rounds, 2) + " / " + fixed(cost.ui_thread_ms / rounds, 3),
         load});
    tavori_excess.push_back(run.excess_per_round_ms);
    if (rounds == plan.peer_long_run_rounds) {
      tavori_excess_at_peer_rounds = run.excess_per_round_ms;
      cost_at_peer_rounds = cost;
    }
  }
  const RunSettings settings{plan.peer_long_run_rounds, "0.01", "0.01"};
  std::string load = load_average_1min();
  double xdotool_cpu_ms = 0;
  const LongRun xdotool = long_run_of(settings, run_xdotool(settings, &xdotool_cpu_ms), false);
  table.rows.push_back(
      peer_long_run_row(xdotool_name, machine, settings, xdotool, xdotool_cpu_ms, load));
  load = load_average_1min();
  double limit_cpu_ms = 0;
  const LongRun limit = long_run_of(settings, run_reference(settings, &limit_cpu_ms), false);
  table.rows.push_back(
      peer_long_run_row(reference_name, machine, settings, limit, limit_cpu_ms, load));

  const std::string at = std::to_string(settings.rounds) + " rounds at 10 ms, " + name_of(machine);
  if (!tavori_excess_at_peer_rounds) {
    throw std::logic_error("the peers' number of rounds is not one of Tavori's long runs");
  }
  const double tavori = *tavori_excess_at_peer_rounds;
  table.goals.push_back({"1b. beyond the asked waits per round, first to last click, " + at,
                         "under 0.3 ms, or within 0.1 ms of the limit", fixed(tavori, 3) + " ms",
                         fixed(xdotool.excess_per_round_ms, 3) + " ms",
                         fixed(limit.excess_per_round_ms, 3) + " ms",
                         tavori < 0.3 || tavori <= limit.excess_per_round_ms + 0.1});
  const auto [fewest, most] = std::minmax_element(tavori_excess.begin(), tavori_excess.end());
  table.goals.push_back(
      {"1b. no drift: the same per round from " + std::to_string(plan.long_run_rounds.front()) +
           " to " + std::to_string(plan.long_run_rounds.back()) + " rounds, " + name_of(machine),
       "spread under 0.1 ms", fixed(*most - *fewest, 3) + " ms", "—", "—", *most - *fewest < 0.1});
  const int rounds = settings.rounds;
  table.goals.push_back(
      {"1b. Tavori's CPU per round, all threads (UI thread), " + at, "under 0.3 ms",
       fixed(cost_at_peer_rounds.all_threads_ms / rounds, 2) + " (" +
           fixed(cost_at_peer_rounds.ui_thread_ms / rounds, 3) + ") ms",
       fixed(xdotool_cpu_ms / rounds, 2) + " ms", fixed(limit_cpu_ms / rounds, 2) + " ms",
       cost_at_peer_rounds.all_threads_ms / rounds < 0.3});
}

}  // namespace

MarkdownTable click_timing_table(const BenchPlan& plan) {
  MarkdownTable table;
  table.columns = {"clicker",
                   "machine",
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
  const RunSettings cases[] = {{plan.timing_rounds, "0.05", "0.1"},
                               {plan.default_timing_rounds, "0.3", "0.1"}};
  for (const Machine machine : {Machine::quiet, Machine::busy}) {
    const MachineLoad load_while_measuring(machine);
    for (const RunSettings& settings : cases) {
      std::string load = load_average_1min();
      const TimingResult tavori = timing_of(settings, run_tavori(plan, settings));
      table.rows.push_back(timing_row("Tavori", settings, machine, load, tavori));
      load = load_average_1min();
      const TimingResult xdotool = timing_of(settings, run_xdotool(settings));
      table.rows.push_back(timing_row(xdotool_name, settings, machine, load, xdotool));
      load = load_average_1min();
      const TimingResult limit = timing_of(settings, run_reference(settings));
      table.rows.push_back(timing_row(reference_name, settings, machine, load, limit));
      table.goals.push_back(timing_goal(settings, machine, tavori, xdotool, limit));
    }
  }
  return table;
}

MarkdownTable long_run_table(const BenchPlan& plan) {
  MarkdownTable table;
  table.columns = {"clicker",
                   "machine",
                   "rounds",
                   "F8 to last click (s)",
                   "beyond asked, F8 to last click, per round (ms)",
                   "first to last click, per round (ms)",
                   "the same, server stamps (ms)",
                   "CPU per round: all threads / UI thread (ms)",
                   "load (1 min)"};
  for (const Machine machine : {Machine::quiet, Machine::busy}) {
    add_long_runs(plan, machine, table);
  }
  return table;
}

}  // namespace tavori::bench

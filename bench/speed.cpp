// Figure 2: rounds per second with no delays, Tavori beside xdotool doing
// the same moves and clicks.

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "bench/figures.h"
#include "bench/round_trip.h"
#include "bench/run_clicks.h"
#include "bench/summary.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;
using testing::ButtonEvent;
using testing::ClickLogger;

struct Throughput {
  std::string driver;
  int rounds = 0;
  double first_to_last_s = 0;
  double rounds_per_second = 0;
  double mean_hold_ms = 0;  // press to release of one click
};

// All the run's clicks, and a moment more for any that should not come.
std::vector<ButtonEvent> read_clicks(ClickLogger& logger, int rounds) {
  std::vector<ButtonEvent> events = logger.events(4 * rounds, 10s);
  while (const std::optional<ButtonEvent> late = logger.next_event(500ms)) {
    events.push_back(*late);
  }
  return events;
}

Throughput throughput_of(std::string driver, const std::vector<ButtonEvent>& events, int rounds) {
  check_clicks(events, rounds);
  std::vector<unsigned long> presses;
  double held_ms = 0;
  for (const ButtonEvent& event : events) {
    if (event.press) {
      presses.push_back(event.server_time_ms);
    } else {
      held_ms += static_cast<double>(event.server_time_ms - presses.back());
    }
  }
  // From the first click to the last: 2·rounds − 1 click periods.
  const double span_s = (presses.back() - presses.front()) / 1000.0;
  const double periods = 2.0 * rounds - 1;
  return {std::move(driver), rounds, span_s, periods / 2 / span_s, held_ms / presses.size()};
}

// The median time of one request the server answers, on a connection of
// the bench's own: what a click costs at the least when it waits for the
// server.
double round_trip_us(const BenchDesktop& desktop) {
  return median_round_trip_us(desktop.display(), 2000, std::chrono::milliseconds(0));
}

Throughput measure_tavori(const BenchPlan& plan, double& round_trip) {
  BenchDesktop desktop;
  ClickLogger logger(BenchDesktop::other_application, desktop.display());
  desktop.start_tavori(plan.tavori);
  prepare_run(desktop, {plan.speed_rounds, "0", "0"});
  desktop.press_key(XK_F8);
  Throughput tavori = throughput_of("Tavori (step delay 0, interval 0)",
                                    read_clicks(logger, plan.speed_rounds), plan.speed_rounds);
  round_trip = round_trip_us(desktop);
  return tavori;
}

// What a script writes for one round; `click_options` goes before the button.
std::string one_round_of_xdotool(const std::string& click_options) {
  const auto point = [](Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
  const std::string click = "click " + click_options + "1";
  return "mousemove " + point(BenchDesktop::delete_point) + " " + click + " mousemove " +
         point(BenchDesktop::confirm_point) + " " + click;
}

struct XdotoolWay {
  std::string name;
  bool process_per_round;
  std::string click_options;
};

std::string script_for(const XdotoolWay& way, int rounds) {
  const std::string round = one_round_of_xdotool(way.click_options);
  if (way.process_per_round) {
    return "for ((i = 0; i < " + std::to_string(rounds) + "; i++)); do xdotool " + round + "; done";
  }
  std::string script = "xdotool";
  for (int i = 0; i < rounds; ++i) {
    script += ' ';
    script += round;
  }
  return script;
}

Throughput measure_xdotool(const XdotoolWay& way, int rounds) {
  BenchDesktop desktop;
  ClickLogger logger(BenchDesktop::other_application, desktop.display());
  testing::ChildProcess clicker({"bash", "-c", script_for(way, rounds)}, desktop.on_display());
  const std::vector<ButtonEvent> events = read_clicks(logger, rounds);
  const std::optional<int> status = clicker.wait(60s);
  if (!status || *status != 0) {
    throw std::runtime_error(way.name + " did not finish cleanly");
  }
  return throughput_of(way.name, events, rounds);
}

}  // namespace

MarkdownTable speed_table(const BenchPlan& plan) {
  double round_trip = 0;
  const Throughput tavori = measure_tavori(plan, round_trip);
  // Two clicks a round, each waited for: one round trip apiece at the least.
  const double limit = 1e6 / (2 * round_trip);
  std::vector<Throughput> runs = {tavori};
  // xdotool's click sleeps 100 ms after each click unless told otherwise; at
  // that pace 1000 rounds would take over three minutes and say nothing
  // more, so those runs are shorter.
  const int slow_rounds = std::min(plan.speed_rounds, 50);
  const XdotoolWay ways[] = {
      {"xdotool, one process per round (shell loop)", true, ""},
      {"xdotool, one chained command", false, ""},
      {"xdotool `click --delay 0`, one process per round", true, "--delay 0 "},
      {"xdotool `click --delay 0`, one chained command", false, "--delay 0 "}};
  for (const XdotoolWay& way : ways) {
    runs.push_back(
        measure_xdotool(way, way.click_options.empty() ? slow_rounds : plan.speed_rounds));
  }
  MarkdownTable table;
  table.heading = "2. Speed with no delays: rounds per second";
  table.columns = {"driver",   "rounds",        "clicks on their pixel", "first to last click (s)",
                   "rounds/s", "Tavori ÷ this", "press held (ms, mean)"};
  for (const Throughput& run : runs) {
    table.rows.push_back({run.driver, std::to_string(run.rounds),
                          std::to_string(2 * run.rounds) + "/" + std::to_string(2 * run.rounds),
                          fixed(run.first_to_last_s, 3), fixed(run.rounds_per_second, 1),
                          fixed(tavori.rounds_per_second / run.rounds_per_second, 2),
                          fixed(run.mean_hold_ms, 2)});
  }
  table.rows.push_back({"limit: one X round trip per click (" + fixed(round_trip, 1) + " µs)", "—",
                        "—", "—", fixed(limit, 1), fixed(tavori.rounds_per_second / limit, 2),
                        "—"});
  const Throughput& chained = runs.back();
  table.goals.push_back({"2. speed with no delays, every click waited for",
                         "at least 1.5× chained `xdotool click --delay 0`",
                         fixed(tavori.rounds_per_second, 0) + " rounds/s (" +
                             fixed(tavori.rounds_per_second / chained.rounds_per_second, 2) + "×)",
                         fixed(chained.rounds_per_second, 0) + " rounds/s",
                         fixed(limit, 0) + " rounds/s",
                         tavori.rounds_per_second >= 1.5 * chained.rounds_per_second});
  table.notes = {
      "Each round: move to the delete point, left click, move to the confirm point, left click. "
      "Every press and release was checked: button 1, on its pixel, in order, none lost or extra "
      "(a run that fails this reports an error instead of a row).",
      "Times are the X server's stamps of the first and the last press; rounds/s = (2·rounds − "
      "1) click periods ÷ 2 ÷ that span.",
      "xdotool's `click` sleeps 100 ms after each click by default (its --delay), which is what "
      "a script gets unless it asks otherwise; those rows run " +
          std::to_string(slow_rounds) +
          " rounds. With `--delay 0` xdotool does nothing but the moves and clicks, the fair "
          "peer for the goal.",
      "\"Press held\" is the time from a press to its release, by the server's stamps.",
      "Limit: the median time of one request the server answers (XSync on a connection of the "
      "bench's own, 2000 times, right after Tavori's run): Tavori waits for the server to have "
      "handled each move and click, so a round costs at least two of those. xdotool does not "
      "wait for the server and is not bound by it."};
  return table;
}

}  // namespace tavori::bench

// Figure 2: rounds per second with no delays, Tavori beside xdotool doing
// the same moves and clicks.

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "bench/figures.h"
#include "bench/run_clicks.h"
#include "bench/summary.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;

struct Throughput {
  std::string driver;
  int rounds = 0;
  double first_to_last_s = 0;
  double rounds_per_second = 0;
  double mean_hold_ms = 0;  // press to release of one click
};

// From a run's checked events.
Throughput throughput_of(std::string driver, const std::vector<LoggedEvent>& run, int rounds) {
  const std::vector<ButtonEvent> events = buttons_of(run);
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

Throughput measure_tavori(const BenchPlan& plan) {
  TavoriDesktop desktop;
  ClickLogger& logger = desktop.show_other_application();
  desktop.start_tavori(plan.tavori);
  prepare_run(desktop, {plan.speed_rounds, "0", "0"});
  desktop.press_key(XK_F8);
  return throughput_of("Tavori (step delay 0, interval 0)",
                       checked_run_events(logger, plan.speed_rounds, 10s), plan.speed_rounds);
}

Throughput measure_peer(const std::string& name, const std::vector<std::string>& command,
                        int rounds) {
  return throughput_of(name, run_peer(command, {rounds, "0", "0"}, 10s), rounds);
}

// What a script writes for one round; `click_options` goes before the button.
std::string one_round_of_xdotool(const std::string& click_options) {
  const auto point = [](Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
  const std::string click = "click " + click_options + "1";
  return "mousemove " + point(TavoriDesktop::delete_point) + " " + click + " mousemove " +
         point(TavoriDesktop::confirm_point) + " " + click;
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

}  // namespace

MarkdownTable speed_table(const BenchPlan& plan) {
  const Throughput tavori = measure_tavori(plan);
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
    const int rounds = way.click_options.empty() ? slow_rounds : plan.speed_rounds;
    runs.push_back(measure_peer(way.name, {"bash", "-c", script_for(way, rounds)}, rounds));
  }
  const Throughput chained = runs.back();
  const Throughput limit =
      measure_peer("the limit: reference clicker",
                   reference_clicker_command({plan.speed_rounds, "0", "0"}), plan.speed_rounds);
  runs.push_back(limit);
  MarkdownTable table;
  table.columns = {"driver",   "rounds",        "clicks on their pixel", "first to last click (s)",
                   "rounds/s", "Tavori ÷ this", "press held (ms, mean)"};
  for (const Throughput& run : runs) {
    table.rows.push_back({run.driver, std::to_string(run.rounds),
                          std::to_string(2 * run.rounds) + "/" + std::to_string(2 * run.rounds),
                          fixed(run.first_to_last_s, 3), fixed(run.rounds_per_second, 1),
                          fixed(tavori.rounds_per_second / run.rounds_per_second, 2),
                          fixed(run.mean_hold_ms, 2)});
  }
  const double tavori_rate = tavori.rounds_per_second;
  table.goals.push_back({"2. speed with no delays, every click on its pixel",
                         "≥ 1.5× chained `xdotool click --delay 0`, ≥ half the limit",
                         fixed(tavori_rate, 0) + " rounds/s",
                         fixed(chained.rounds_per_second, 0) + " rounds/s",
                         fixed(limit.rounds_per_second, 0) + " rounds/s",
                         tavori_rate >= 1.5 * chained.rounds_per_second &&
                             tavori_rate >= 0.5 * limit.rounds_per_second});
  table.notes = {"xdotool without `--delay 0` ran " + std::to_string(slow_rounds) + " rounds."};
  return table;
}

}  // namespace tavori::bench

// Figure 4: what Tavori costs while it waits for the user, and how long it
// takes to put its window on the screen.

#include <X11/keysym.h>

#include <stdexcept>
#include <thread>

#include "bench/figures.h"
#include "bench/process_usage.h"
#include "bench/run_clicks.h"
#include "bench/summary.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;

// From starting the program to the map of its window, as the click logger
// saw it, in ms.
double startup_ms(TavoriDesktop& desktop, ClickLogger& logger, const std::string& program) {
  desktop.start_tavori(program);
  const unsigned long window = std::stoul(desktop.window_id());
  while (const std::optional<LoggedEvent> event = logger.next(2s)) {
    if (event->kind == LoggedEvent::Kind::map && std::stoul(event->name, nullptr, 16) == window) {
      return (event->received_us - desktop.started_at_us()) / 1000.0;
    }
  }
  throw std::runtime_error("the map of Tavori's window was not seen");
}

std::vector<std::string> idle_row(const std::string& state, pid_t pid, int seconds,
                                  long long* ticks_used = nullptr) {
  std::this_thread::sleep_for(1s);  // whatever the last action started settles
  const ProcessUsage before = read_process_usage(pid);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const ProcessUsage after = read_process_usage(pid);
  const long long ticks = after.cpu_ticks - before.cpu_ticks;
  if (ticks_used != nullptr) {
    *ticks_used += ticks;
  }
  return {
      state,
      std::to_string(seconds),
      std::to_string(ticks) + " (" + fixed(1000.0 * ticks / clock_ticks_per_second(), 0) + " ms)",
      fixed((after.on_cpu_ns - before.on_cpu_ns) / 1e6, 3),
      std::to_string(after.context_switches - before.context_switches),
      std::to_string(after.threads),
      fixed(after.resident_kb / 1024.0, 1)};
}

}  // namespace

MarkdownTable idle_table(const BenchPlan& plan) {
  TavoriDesktop desktop;
  ClickLogger& logger =
      desktop.show_other_application({.keys = false, .maps = true, .damage_window = {}});
  std::vector<double> startups;
  for (int i = 0; i < plan.startups; ++i) {
    startups.push_back(startup_ms(desktop, logger, plan.tavori));
  }
  const pid_t pid = desktop.tavori().pid();

  MarkdownTable table;
  table.columns = {"state",
                   "seconds",
                   "CPU, utime+stime (ticks)",
                   "CPU, schedstat (ms)",
                   "wake-ups (context switches)",
                   "threads",
                   "resident memory (MiB)"};
  long long idle_ticks = 0;
  table.rows.push_back(
      idle_row("just started, window not focused", pid, plan.idle_seconds, &idle_ticks));
  desktop.record_targets();
  desktop.set_fields({{Field::loop_count, "1"},
                      {Field::step_delay, "0"},
                      {Field::loop_delay, "0"},
                      {Field::countdown, "1"}});
  desktop.press_key(XK_F8);
  if (only(logger.until_presses(2, 5s), LoggedEvent::Kind::press).size() != 2) {
    throw std::runtime_error("the run before the idle measurement did not click twice");
  }
  table.rows.push_back(
      idle_row("after a run (countdown 1), a spin box focused", pid, plan.idle_seconds));
  desktop.focus_elsewhere();
  table.rows.push_back(
      idle_row("after a run, focus taken to another window", pid, plan.idle_seconds, &idle_ticks));
  table.goals.push_back(
      {"4. CPU while idle (window not focused)", "none",
       std::to_string(idle_ticks) + " ticks in " + std::to_string(2 * plan.idle_seconds) + " s",
       "—", "—", idle_ticks == 0});

  const Summary start = summarize(startups);
  std::string all_starts;
  for (const double ms : startups) {
    all_starts += (all_starts.empty() ? "" : ", ") + fixed(ms, 1);
  }
  table.notes = {"Start-up, " + std::to_string(plan.startups) + " starts: median " +
                 fixed(start.p50, 1) + " ms, max " + fixed(start.max, 1) +
                 " ms (each: " + all_starts +
                 " ms); 1 tick = " + std::to_string(1000 / clock_ticks_per_second()) + " ms."};
  return table;
}

}  // namespace tavori::bench

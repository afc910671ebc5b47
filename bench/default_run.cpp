// Figure 5: what the waits cost at the default settings, as the whole
// program's CPU during a run. How late a single wait ends and what it costs
// on its own is the micro-benchmarks' (BM_PreciseWait beside BM_KernelSleep).

#include <X11/keysym.h>

#include <chrono>
#include <ctime>

#include "bench/figures.h"
#include "bench/process_usage.h"
#include "bench/run_clicks.h"
#include "bench/summary.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

struct RunCpu {
  double wall_s = 0;
  RunCost cost;
};

// Tavori clicking `rounds` rounds at the default step delay and interval.
RunCpu run_at_default_settings(const BenchPlan& plan) {
  TavoriDesktop desktop;
  ClickLogger& logger =
      desktop.show_other_application({.keys = true, .maps = false, .damage_window = {}});
  desktop.start_tavori(plan.tavori);
  const RunSettings settings{plan.default_run_rounds, "0.3", "0.8"};
  prepare_run(desktop, settings);
  const ProcessUsage before = read_process_usage(desktop.tavori().pid());
  const long long begin = monotonic_ns();
  desktop.press_key(XK_F8);
  checked_run_events(logger, settings.rounds, 5s);
  const ProcessUsage after = read_process_usage(desktop.tavori().pid());
  // Up to the read above, which follows the last click by the logger's
  // half-second look for clicks that should not come.
  return {(monotonic_ns() - begin) / 1e9, cost_between(before, after)};
}

}  // namespace

MarkdownTable default_run_table(const BenchPlan& plan) {
  MarkdownTable table;
  table.columns = {"run",
                   "rounds",
                   "seconds",
                   "CPU, all threads (ms)",
                   "UI thread (ms)",
                   "CPU per wait (µs)",
                   "% of a core"};
  const RunCpu run = run_at_default_settings(plan);
  const double run_percent = 100.0 * run.cost.all_threads_ms / 1000.0 / run.wall_s;
  table.rows.push_back(
      {"step delay 0.3 s, interval 0.8 s", std::to_string(plan.default_run_rounds),
       fixed(run.wall_s, 2), fixed(run.cost.all_threads_ms, 0), fixed(run.cost.ui_thread_ms, 1),
       fixed(1000.0 * run.cost.all_threads_ms / (3.0 * plan.default_run_rounds), 1),
       fixed(run_percent, 3)});
  table.goals.push_back({"5. the whole program during a run at the default settings",
                         "under 1 % of a core", fixed(run_percent, 3) + " %", "—", "—",
                         run_percent < 1});
  return table;
}

}  // namespace tavori::bench

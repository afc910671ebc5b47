// Figure 6: how late the program's waits end and what finishing them awake
// costs, beside a plain sleep on the same machine, and the whole program's
// CPU during a run at the default settings.

#include <sys/prctl.h>

#include <X11/keysym.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>

#include "bench/figures.h"
#include "bench/process_usage.h"
#include "bench/run_clicks.h"
#include "bench/summary.h"
#include "platform/precise_wait.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

long long thread_cpu_ns() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// What the machine gives a sleep on its own: one clock_nanosleep to an
// absolute deadline with the smallest timer slack, as the program's wait
// takes before it finishes awake.
void plain_sleep(double seconds) {
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  const long long deadline = monotonic_ns() + static_cast<long long>(std::ceil(seconds * 1e9));
  const timespec at{static_cast<time_t>(deadline / 1'000'000'000),
                    static_cast<long>(deadline % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

struct WaitFigures {
  Summary late_us;          // how far past the asked time each wait returned
  double cpu_us = 0;        // per wait, this thread's time on a CPU
  double core_percent = 0;  // that CPU over the time waited
};

// Runs the waits in `pattern` `repeats` times, one after the other.
WaitFigures measure_waits(const std::function<void(double)>& wait,
                          const std::vector<double>& pattern, int repeats) {
  std::vector<double> late_us;
  long long cpu_ns = 0;
  long long waited_ns = 0;
  for (int i = 0; i < repeats; ++i) {
    for (const double seconds : pattern) {
      const long long cpu_before = thread_cpu_ns();
      const long long begin = monotonic_ns();
      wait(seconds);
      const long long took = monotonic_ns() - begin;
      cpu_ns += thread_cpu_ns() - cpu_before;
      waited_ns += took;
      late_us.push_back((took - seconds * 1e9) / 1e3);
    }
  }
  const double waits = static_cast<double>(late_us.size());
  return {summarize(late_us), cpu_ns / waits / 1e3, 100.0 * cpu_ns / waited_ns};
}

std::vector<std::string> wait_row(const std::string& what, const std::string& waits,
                                  const WaitFigures& figures) {
  return {what,
          waits,
          std::to_string(figures.late_us.count),
          fixed(figures.late_us.mean, 1),
          fixed(figures.late_us.p99, 1),
          fixed(figures.late_us.min, 1),
          fixed(figures.late_us.max, 1),
          fixed(figures.cpu_us, 1),
          fixed(figures.core_percent, 3)};
}

struct RunCpu {
  double wall_s = 0;
  double all_threads_ms = 0;
  double ui_thread_ms = 0;
};

// Tavori clicking `rounds` rounds at the default step delay and interval.
RunCpu run_at_default_settings(const BenchPlan& plan) {
  BenchDesktop desktop;
  TimedClickLogger logger(BenchDesktop::other_application, desktop.display(),
                          {.keys = true, .maps = false, .damage_window = {}});
  desktop.start_tavori(plan.tavori);
  const RunSettings settings{plan.default_run_rounds, "0.3", "0.8"};
  prepare_run(desktop, settings);
  const ProcessUsage before = read_process_usage(desktop.tavori_pid());
  const long long begin = monotonic_ns();
  desktop.press_key(XK_F8);
  const std::vector<TimedEvent> events = checked_run_events(logger, settings.rounds, 5s);
  const ProcessUsage after = read_process_usage(desktop.tavori_pid());
  const std::vector<TimedEvent> presses = only(events, TimedEvent::Kind::press);
  RunCpu cpu;
  // Up to the read above, which follows the last click by the logger's
  // half-second look for clicks that should not come.
  cpu.wall_s = (monotonic_ns() - begin) / 1e9;
  cpu.all_threads_ms = 1000.0 * (after.cpu_ticks - before.cpu_ticks) / clock_ticks_per_second();
  cpu.ui_thread_ms = (after.ui_thread_on_cpu_ns - before.ui_thread_on_cpu_ns) / 1e6;
  return cpu;
}

}  // namespace

MarkdownTable waits_table(const BenchPlan& plan) {
  MarkdownTable table;
  table.heading = "6. Waits: how late they end and what they cost";
  table.columns = {"wait",       "waits (s)", "count",    "late: mean (µs)",
                   "p99 (µs)",   "min (µs)",  "max (µs)", "CPU per wait (µs)",
                   "% of a core"};
  const auto tavori_wait = make_precise_wait();
  const auto tavori = [&](double seconds) { tavori_wait->wait(seconds); };
  const int short_waits = 30 * plan.default_waits_rounds * 3;
  const std::vector<double> long_run_waits = {0.01};
  const std::vector<double> default_round = {0.3, 0.3, 0.8};

  const WaitFigures plain_short = measure_waits(plain_sleep, long_run_waits, short_waits);
  const WaitFigures tavori_short = measure_waits(tavori, long_run_waits, short_waits);
  const WaitFigures plain_default =
      measure_waits(plain_sleep, default_round, plan.default_waits_rounds);
  const WaitFigures tavori_default =
      measure_waits(tavori, default_round, plan.default_waits_rounds);
  table.rows.push_back(wait_row("a plain sleep (the machine's limit)", "0.01", plain_short));
  table.rows.push_back(wait_row("Tavori's wait", "0.01", tavori_short));
  table.rows.push_back(
      wait_row("a plain sleep (the machine's limit)", "0.3, 0.3, 0.8", plain_default));
  table.rows.push_back(wait_row("Tavori's wait", "0.3, 0.3, 0.8", tavori_default));

  const RunCpu run = run_at_default_settings(plan);
  const double run_percent = 100.0 * run.all_threads_ms / 1000.0 / run.wall_s;
  table.rows.push_back({"the whole program during a run of " +
                            std::to_string(plan.default_run_rounds) +
                            " rounds at the default settings (all threads; UI thread " +
                            fixed(run.ui_thread_ms, 1) + " ms)",
                        "0.3, 0.3, 0.8", "—", "—", "—", "—", "—",
                        fixed(1000.0 * run.all_threads_ms / (3.0 * plan.default_run_rounds), 1),
                        fixed(run_percent, 3)});

  table.goals.push_back({"6. CPU of the waits at the default settings (0.3 s / 0.8 s)",
                         "under 1 % of a core",
                         fixed(tavori_default.core_percent, 3) + " % (" +
                             fixed(tavori_default.cpu_us, 1) + " µs a wait)",
                         "—", fixed(plain_default.core_percent, 3) + " % (a plain sleep)",
                         tavori_default.core_percent < 1});
  table.goals.push_back({"6. the whole program during a run at the default settings",
                         "under 1 % of a core", fixed(run_percent, 3) + " %", "—", "—",
                         run_percent < 1});
  table.goals.push_back(
      {"6. Tavori's 10 ms waits: late by, p99 (never early)",
       "close to the deadline, never before it",
       fixed(tavori_short.late_us.p99, 1) + " µs (min " + fixed(tavori_short.late_us.min, 1) + ")",
       "—", fixed(plain_short.late_us.p99, 1) + " µs (a plain sleep)",
       tavori_short.late_us.min >= 0});
  table.notes = {
      "Each wait measured in the bench's own process, one after the other: how far past the "
      "asked time it returned (CLOCK_MONOTONIC) and this thread's CPU time during it "
      "(CLOCK_THREAD_CPUTIME_ID). % of a core: that CPU over the time waited.",
      "A plain sleep is one clock_nanosleep to the deadline with 1 ns timer slack: how late "
      "this machine wakes a sleeper, the part of every gap no program can remove by sleeping. "
      "Tavori's wait sleeps to a margin before the deadline that follows those wake-ups and "
      "finishes awake, reading the clock.",
      "The whole program: F8 to a moment after the last click, utime+stime of all its threads "
      "(10 ms ticks) over that time; the CPU column there is per wait (three a round), "
      "everything the program did included."};
  return table;
}

}  // namespace tavori::bench

// Figure 9: the Windows program under Wine beside a minimal Windows clicker
// in the same run, quiet and busy. The Windows build's own timing test does
// the run and the checks (tests/win32/run_timing_exe_test.cpp: every click on
// its pixel, in order, none sooner than asked); this reads what it prints.

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/machine_load.h"
#include "bench/summary.h"
#include "tests/support/child_process.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;

// One clicker's figures as the test printed them.
struct WineClicker {
  std::optional<Summary> received;  // by a fine clock where the click log got each press
  std::optional<Summary> stamped;   // by the system's whole-millisecond stamps
  std::optional<double> cpu_per_round_ms;
};

struct WineRun {
  WineClicker tavori;
  WineClicker reference;
};

std::optional<Summary> excess_after(const std::string& line, const std::string& label) {
  const std::size_t at = line.find(label);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  // What the test prints of a spread; it does not print the count and the least.
  Summary excess;
  if (std::sscanf(line.c_str() + at + label.size(),
                  ": mean %lf ms, p50 %lf ms, p99 %lf ms, max %lf", &excess.mean, &excess.p50,
                  &excess.p99, &excess.max) != 4) {
    throw std::runtime_error("the timing test printed a line the bench cannot read: " + line);
  }
  return excess;
}

std::optional<double> cpu_per_round(const std::string& line) {
  const std::size_t at = line.find("'s CPU time ");
  if (at == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t numbers = line.find(": ", at);
  double total = 0;
  double per_round = 0;
  if (numbers == std::string::npos ||
      std::sscanf(line.c_str() + numbers, ": %lf ms, %lf ms a round", &total, &per_round) != 2) {
    return std::nullopt;
  }
  return per_round;
}

// The test prints tavori.exe's gaps, then the reference clicker's, then the
// CPU of each in the same order.
WineRun read_run(const std::vector<std::string>& lines) {
  WineRun run;
  WineClicker* gaps_of = nullptr;
  for (const std::string& line : lines) {
    if (line.find("tavori.exe, ") != std::string::npos &&
        line.find(" gaps:") != std::string::npos) {
      gaps_of = &run.tavori;
    } else if (line.find("reference clicker, ") != std::string::npos &&
               line.find(" gaps:") != std::string::npos) {
      gaps_of = &run.reference;
    } else if (const auto received = excess_after(line, "gap excess as received");
               received && gaps_of != nullptr) {
      gaps_of->received = received;
    } else if (const auto stamped =
                   excess_after(line, "gap excess by the system's stamps (whole ms)");
               stamped && gaps_of != nullptr) {
      gaps_of->stamped = stamped;
    } else if (const auto cpu = cpu_per_round(line)) {
      (line.find("tavori.exe's CPU") != std::string::npos ? run.tavori : run.reference)
          .cpu_per_round_ms = cpu;
    }
  }
  for (const WineClicker* clicker : {&run.tavori, &run.reference}) {
    if (!clicker->received || !clicker->stamped) {
      throw std::runtime_error("the timing test printed no gaps for one of the clickers");
    }
  }
  return run;
}

WineRun run_timing_test(const BenchPlan& plan, Machine machine) {
  const MachineLoad load(machine);
  const std::string test_program =
      plan.windows_build + "/tests/win32/win32_run_timing_exe_tests.exe";
  testing::ChildProcess test(
      {TAVORI_SOURCE_DIR "/scripts/windows/wine-run", "--state", plan.windows_build + "/wine",
       test_program, "--gtest_filter=RunTimingExe.*"},
      testing::ChildOptions{
          .environment = {{"TAVORI_TIMING_ROUNDS", std::to_string(plan.windows_rounds)}},
          .merge_stderr = true,
          .takes_input = false});
  std::vector<std::string> lines;
  // Wine's start, then both clickers' runs at 0.2 s a round.
  const auto deadline = std::chrono::steady_clock::now() + 180s + plan.windows_rounds * 2 * 200ms;
  while (std::chrono::steady_clock::now() < deadline) {
    std::optional<std::string> line = test.read_line(5s);
    if (line) {
      lines.push_back(std::move(*line));
    } else if (test.wait(0ms)) {
      break;
    }
  }
  const std::optional<int> status = test.wait(10s);
  if (!status || *status != 0) {
    std::string tail;
    for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i) {
      tail += "\n    " + lines[i];
    }
    throw std::runtime_error("the Windows timing test under Wine failed (" + name_of(machine) +
                             "); its last lines:" + tail);
  }
  return read_run(lines);
}

std::string cpu_cell(const std::optional<double>& cpu) {
  return cpu ? fixed(*cpu, 3) : "not known";
}

std::vector<std::string> row_of(const std::string& who, Machine machine, int rounds,
                                const WineClicker& clicker) {
  return {who,
          name_of(machine),
          std::to_string(rounds),
          fixed(clicker.received->mean, 2),
          fixed(clicker.received->p50, 2),
          fixed(clicker.received->p99, 2),
          fixed(clicker.received->max, 2),
          fixed(clicker.stamped->mean, 2) + " / " + fixed(clicker.stamped->p99, 0),
          cpu_cell(clicker.cpu_per_round_ms)};
}

}  // namespace

MarkdownTable windows_timing_table(const BenchPlan& plan) {
  if (plan.windows_build.empty()) {
    throw std::runtime_error("no Windows build was given (--windows-build)");
  }
  MarkdownTable table;
  table.columns = {"clicker",           "machine",  "rounds",   "mean excess (ms)",
                   "p50 (ms)",          "p99 (ms)", "max (ms)", "system stamps: mean / p99 (ms)",
                   "CPU per round (ms)"};
  for (const Machine machine : {Machine::quiet, Machine::busy}) {
    const WineRun run = run_timing_test(plan, machine);
    table.rows.push_back(row_of("tavori.exe", machine, plan.windows_rounds, run.tavori));
    table.rows.push_back(row_of("the limit: Windows reference clicker", machine,
                                plan.windows_rounds, run.reference));
    const double gap_allowed = run.reference.received->p99 + 1.0;
    table.goals.push_back(
        {"9. Windows under Wine: click gap beyond the asked time, p99, step "
         "delay 0.05 s, " +
             name_of(machine),
         "≤ the limit's + 1 ms", fixed(run.tavori.received->p99, 3) + " ms", "—",
         fixed(run.reference.received->p99, 3) + " ms", run.tavori.received->p99 <= gap_allowed});
    const bool cpu_known = run.tavori.cpu_per_round_ms && run.reference.cpu_per_round_ms;
    table.goals.push_back(
        {"9. Windows under Wine: CPU per round, " + name_of(machine), "≤ 2 × the limit's",
         cpu_cell(run.tavori.cpu_per_round_ms) + " ms", "—",
         cpu_cell(run.reference.cpu_per_round_ms) + " ms",
         cpu_known && *run.tavori.cpu_per_round_ms <= 2 * *run.reference.cpu_per_round_ms});
  }
  return table;
}

}  // namespace tavori::bench

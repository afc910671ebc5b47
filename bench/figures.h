#pragma once

#include <string>
#include <vector>

#include "bench/markdown_table.h"

namespace tavori::bench {

// How much to measure. The click timing and the long runs are taken twice,
// on a quiet and on a busy machine, each clicker on a desktop of its own;
// --quick is for trying the bench itself, not for figures.
struct BenchPlan {
  std::string tavori;               // the program under measurement
  int timing_rounds = 200;          // at step delay 0.05 s
  int default_timing_rounds = 100;  // at the default step delay 0.3 s, where a round takes 0.7 s
  std::vector<int> long_run_rounds = {100, 1000, 5000};  // at 10 ms, to show no drift
  int peer_long_run_rounds = 1000;  // xdotool and the reference clicker beside them
  int speed_rounds = 1000;
  int default_run_rounds = 8;  // at the default 0.3 s / 0.8 s, for the CPU of a run
  int hotkey_presses = 100;
  int idle_seconds = 10;
  int startups = 5;
  int wake_exchanges = 300;   // per case of the machine figure, after a 10 ms pause each
  std::string windows_build;  // the windows-release build tree; none: figure 9 not measured
  int windows_rounds = 200;   // per clicker and machine; Wine counts CPU in 10 ms ticks
};

MarkdownTable click_timing_table(const BenchPlan& plan);
MarkdownTable long_run_table(const BenchPlan& plan);
MarkdownTable speed_table(const BenchPlan& plan);
MarkdownTable hotkey_table(const BenchPlan& plan);
MarkdownTable idle_table(const BenchPlan& plan);
MarkdownTable default_run_table(const BenchPlan& plan);
MarkdownTable machine_wake_table(const BenchPlan& plan);
MarkdownTable windows_timing_table(const BenchPlan& plan);

}  // namespace tavori::bench

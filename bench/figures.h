#pragma once

#include <string>
#include <vector>

#include "bench/markdown_table.h"

namespace tavori::bench {

// How much to measure. The defaults keep the whole bench near ten minutes on
// a two-core machine; --quick is for trying the bench itself, not for figures.
struct BenchPlan {
  std::string tavori;           // the program under measurement
  int timing_rounds = 200;      // at step delays 0.05 s and 0.3 s
  int slow_timing_rounds = 30;  // at step delay 1.0 s, where a round takes 2.1 s
  std::vector<int> long_run_rounds = {100, 1000, 5000};  // at 10 ms, to show no drift
  int peer_long_run_rounds = 1000;                       // xdotool's chain beside them
  int speed_rounds = 1000;
  int default_run_rounds = 8;    // at the default 0.3 s / 0.8 s, for the CPU of a run
  int default_waits_rounds = 4;  // the same waits alone, in the bench's own process
  int hotkey_presses = 100;
  int idle_seconds = 10;
  int startups = 5;
};

MarkdownTable click_timing_table(const BenchPlan& plan);
MarkdownTable long_run_table(const BenchPlan& plan);
MarkdownTable speed_table(const BenchPlan& plan);
MarkdownTable hotkey_table(const BenchPlan& plan);
MarkdownTable idle_table(const BenchPlan& plan);
MarkdownTable waits_table(const BenchPlan& plan);

}  // namespace tavori::bench

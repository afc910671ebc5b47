#pragma once

#include <string>

#include "bench/markdown_table.h"

namespace tavori::bench {

// How much to measure. The defaults keep the whole bench near ten minutes on
// a two-core machine; --quick is for trying the bench itself, not for figures.
struct BenchPlan {
  std::string tavori;           // the program under measurement
  int timing_rounds = 200;      // at step delays 0.05 s and 0.3 s
  int slow_timing_rounds = 30;  // at step delay 1.0 s, where a round takes 2.1 s
  int long_run_rounds = 1000;
  int speed_rounds = 1000;
  int hotkey_presses = 100;
  int idle_seconds = 10;
  int startups = 5;
};

MarkdownTable click_timing_table(const BenchPlan& plan);
MarkdownTable long_run_table(const BenchPlan& plan);
MarkdownTable speed_table(const BenchPlan& plan);
MarkdownTable hotkey_table(const BenchPlan& plan);
MarkdownTable idle_table(const BenchPlan& plan);

}  // namespace tavori::bench

// Runs every end-to-end figure against the real program and prints them as
// Markdown tables.
//
//   tavori_bench --tavori <path to the linux-release tavori> [--quick] [--only <figure>]
//
// Figures: timing, long-run, speed, hotkeys, idle, waits. Each one starts its
// own private X servers. The goals they decided follow in one table at the
// end. Exit status 1 when any figure could not be measured.

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "bench/figures.h"

namespace {

using tavori::bench::BenchPlan;
using tavori::bench::MarkdownTable;

struct Figure {
  const char* name;
  std::function<MarkdownTable(const BenchPlan&)> measure;
};

// Far fewer rounds, for checking that the bench itself works.
void make_quick(BenchPlan& plan) {
  plan.timing_rounds = 10;
  plan.slow_timing_rounds = 3;
  plan.long_run_rounds = {20, 50};
  plan.peer_long_run_rounds = 50;
  plan.speed_rounds = 50;
  plan.default_run_rounds = 2;
  plan.default_waits_rounds = 1;
  plan.hotkey_presses = 10;
  plan.idle_seconds = 2;
  plan.startups = 2;
}

int usage() {
  std::fprintf(stderr,
               "usage: tavori_bench --tavori <program> [--quick] "
               "[--only timing|long-run|speed|hotkeys|idle|waits]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Figure> figures = {
      {"timing", tavori::bench::click_timing_table}, {"long-run", tavori::bench::long_run_table},
      {"speed", tavori::bench::speed_table},         {"hotkeys", tavori::bench::hotkey_table},
      {"idle", tavori::bench::idle_table},           {"waits", tavori::bench::waits_table}};
  BenchPlan plan;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tavori") == 0 && i + 1 < argc) {
      plan.tavori = argv[++i];
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      make_quick(plan);
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      return usage();
    }
  }
  if (plan.tavori.empty()) {
    return usage();
  }
  int status = 0;
  std::vector<tavori::bench::GoalRow> goals;
  for (const Figure& figure : figures) {
    if (!only.empty() && only != figure.name) {
      continue;
    }
    std::fprintf(stderr, "measuring %s…\n", figure.name);
    try {
      const MarkdownTable table = figure.measure(plan);
      std::fputs(to_markdown(table).c_str(), stdout);
      goals.insert(goals.end(), table.goals.begin(), table.goals.end());
    } catch (const std::exception& error) {
      std::printf("### %s\n\n**Not measured:** %s\n\n", figure.name, error.what());
      status = 1;
    }
    std::fflush(stdout);
  }
  if (!goals.empty()) {
    std::fputs(to_markdown(tavori::bench::goals_table(goals)).c_str(), stdout);
  }
  return status;
}

// Runs every end-to-end figure against the real program and writes each one
// as a Markdown table into a folder, for scripts/bench to put into the report.
//
//   tavori_bench --tavori <linux-release tavori> --out <folder> [--quick] [--only <figure>]
//                [--windows-build <windows-release build tree>]
//
// Figures: timing, long-run, speed, hotkeys, idle, default-run, machine, windows (the
// Windows build's timing test under Wine), each written to
// <folder>/<figure>.md (the table, or why it was not measured). Each one
// starts its own private X servers. The goals they decided go to
// <folder>/goals.md. Exit status 1 when any figure could not be measured.

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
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
  plan.default_timing_rounds = 3;
  plan.long_run_rounds = {20, 50};
  plan.peer_long_run_rounds = 50;
  plan.speed_rounds = 50;
  plan.default_run_rounds = 2;
  plan.hotkey_presses = 10;
  plan.idle_seconds = 2;
  plan.startups = 2;
  plan.wake_exchanges = 30;
  plan.windows_rounds = 20;
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  return static_cast<bool>(file);
}

int usage() {
  std::fprintf(stderr,
               "usage: tavori_bench --tavori <program> --out <folder> [--quick] "
               "[--only timing|long-run|speed|hotkeys|idle|default-run|machine|windows] "
               "[--windows-build <folder>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Figure> figures = {{"timing", tavori::bench::click_timing_table},
                                       {"long-run", tavori::bench::long_run_table},
                                       {"speed", tavori::bench::speed_table},
                                       {"hotkeys", tavori::bench::hotkey_table},
                                       {"idle", tavori::bench::idle_table},
                                       {"default-run", tavori::bench::default_run_table},
                                       {"machine", tavori::bench::machine_wake_table},
                                       {"windows", tavori::bench::windows_timing_table}};
  BenchPlan plan;
  std::string only;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tavori") == 0 && i + 1 < argc) {
      plan.tavori = argv[++i];
    } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      make_quick(plan);
    } else if (std::strcmp(argv[i], "--windows-build") == 0 && i + 1 < argc) {
      plan.windows_build = argv[++i];
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      return usage();
    }
  }
  if (plan.tavori.empty() || out.empty()) {
    return usage();
  }
  int status = 0;
  std::vector<tavori::bench::GoalRow> goals;
  for (const Figure& figure : figures) {
    if (!only.empty() && only != figure.name) {
      continue;
    }
    std::fprintf(stderr, "measuring %s…\n", figure.name);
    std::string text;
    try {
      const MarkdownTable table = figure.measure(plan);
      text = to_markdown(table);
      goals.insert(goals.end(), table.goals.begin(), table.goals.end());
    } catch (const std::exception& error) {
      text = std::string("**Not measured:** ") + error.what() + "\n";
      status = 1;
    }
    if (!write_file(out + "/" + figure.name + ".md", text)) {
      std::fprintf(stderr, "cannot write into %s\n", out.c_str());
      return 1;
    }
  }
  if (!write_file(out + "/goals.md", to_markdown(tavori::bench::goals_table(goals)))) {
    return 1;
  }
  return status;
}

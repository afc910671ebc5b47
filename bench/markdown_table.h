#pragma once

#include <string>
#include <vector>

namespace tavori::bench {

// One goal of the program, as a figure measured it: Tavori's value beside
// xdotool's where xdotool does the same work, and what the machine allows.
struct GoalRow {
  std::string figure;
  std::string goal;
  std::string tavori;
  std::string xdotool;  // "—" where there is no counterpart
  std::string limit;    // what this machine allows, "—" where not measured
  bool met = false;
};

// One table of the report: the columns, the measured rows, notes that give
// further measured values, and the goals it decided. What the table means is
// said in the report's template (bench/report.md.in), beside where it goes.
struct MarkdownTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> notes;
  std::vector<GoalRow> goals;
};

std::string to_markdown(const MarkdownTable& table);

// The goals of every figure, in one table.
MarkdownTable goals_table(const std::vector<GoalRow>& goals);

}  // namespace tavori::bench

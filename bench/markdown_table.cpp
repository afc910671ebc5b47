#include "bench/markdown_table.h"

namespace tavori::bench {

namespace {

std::string row_line(const std::vector<std::string>& cells) {
  std::string line = "|";
  for (const std::string& cell : cells) {
    line += " " + cell + " |";
  }
  return line + "\n";
}

}  // namespace

std::string to_markdown(const MarkdownTable& table) {
  std::string text = row_line(table.columns);
  text += row_line(std::vector<std::string>(table.columns.size(), "---"));
  for (const auto& row : table.rows) {
    text += row_line(row);
  }
  if (!table.notes.empty()) {
    text += "\n";
    for (const std::string& note : table.notes) {
      text += "- " + note + "\n";
    }
  }
  return text;
}

MarkdownTable goals_table(const std::vector<GoalRow>& goals) {
  MarkdownTable table;
  table.columns = {"figure", "goal", "Tavori", "xdotool", "the limit", "met"};
  for (const GoalRow& goal : goals) {
    table.rows.push_back({goal.figure, goal.goal, goal.tavori, goal.xdotool, goal.limit,
                          goal.met ? "yes" : "**no**"});
  }
  return table;
}

}  // namespace tavori::bench

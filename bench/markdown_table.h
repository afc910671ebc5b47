#pragma once

#include <string>
#include <vector>

namespace tavori::bench {

// One table of the report: a heading, the columns, the measured rows and the
// notes that say how to read them.
struct MarkdownTable {
  std::string heading;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> notes;
};

std::string to_markdown(const MarkdownTable& table);

}  // namespace tavori::bench

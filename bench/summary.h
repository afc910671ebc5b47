#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavori::bench {

// What the tables say about a set of measured values.
struct Summary {
  std::size_t count = 0;
  double mean = 0;
  double p50 = 0;
  double p99 = 0;
  double min = 0;
  double max = 0;
};

// Percentiles by nearest rank: p99 of 200 values is the 198th smallest, a
// value that was actually measured. Throws std::invalid_argument when empty.
Summary summarize(std::vector<double> values);

// A number for a table cell with `decimals` places.
std::string fixed(double value, int decimals);

}  // namespace tavori::bench

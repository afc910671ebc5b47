#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace tavori::bench {

// Google Benchmark's results as the rows of a Markdown table, counters in the
// last cell, so they can go into the report beside the other figures (the
// CSV reporter wants every counter in every benchmark).
class MarkdownReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
};

}  // namespace tavori::bench

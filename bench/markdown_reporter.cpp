#include "bench/markdown_reporter.h"

#include <cstdio>
#include <string>

namespace tavori::bench {

namespace {

std::string counters_of(const benchmark::BenchmarkReporter::Run& run) {
  std::string text;
  for (const auto& [name, counter] : run.counters) {
    char value[64];
    std::snprintf(value, sizeof value, "%.1f", counter.value);
    text += (text.empty() ? "" : ", ") + name + " = " + value;
  }
  return text;
}

}  // namespace

bool MarkdownReporter::ReportContext(const Context&) {
  std::printf("| benchmark | iterations | real time | CPU time | counters |\n");
  std::printf("| --- | --- | --- | --- | --- |\n");
  return true;
}

void MarkdownReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) {
      std::printf("| %s | failed: %s | | | |\n", run.benchmark_name().c_str(),
                  run.error_message.c_str());
      continue;
    }
    const char* unit = benchmark::GetTimeUnitString(run.time_unit);
    std::printf("| %s | %lld | %.3f %s | %.3f %s | %s |\n", run.benchmark_name().c_str(),
                static_cast<long long>(run.iterations), run.GetAdjustedRealTime(), unit,
                run.GetAdjustedCPUTime(), unit, counters_of(run).c_str());
  }
  std::fflush(stdout);
}

}  // namespace tavori::bench

#include "bench/process_usage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tavori::bench {

namespace {

std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) {
    throw std::runtime_error("cannot read " + path.string());
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// utime and stime are fields 14 and 15; the name in parentheses before them
// may hold blanks, so counting starts after its closing parenthesis.
long long cpu_ticks_of(const std::string& stat) {
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long long utime = 0;
  long long stime = 0;
  for (int number = 3; number <= 13; ++number) {
    fields >> field;
  }
  fields >> utime >> stime;
  return utime + stime;
}

long long status_value(const std::string& status, const std::string& name) {
  const std::size_t at = status.find("\n" + name + ":");
  if (at == std::string::npos) {
    return 0;
  }
  return std::stoll(status.substr(at + name.size() + 2));
}

}  // namespace

ProcessUsage read_process_usage(pid_t pid) {
  const std::filesystem::path process = "/proc/" + std::to_string(pid);
  ProcessUsage usage;
  usage.cpu_ticks = cpu_ticks_of(read_all(process / "stat"));
  usage.resident_kb = status_value(read_all(process / "status"), "VmRSS");
  for (const auto& task : std::filesystem::directory_iterator(process / "task")) {
    const std::string status = read_all(task.path() / "status");
    usage.context_switches += status_value(status, "voluntary_ctxt_switches") +
                              status_value(status, "nonvoluntary_ctxt_switches");
    const long long on_cpu_ns = std::stoll(read_all(task.path() / "schedstat"));
    usage.on_cpu_ns += on_cpu_ns;
    if (task.path().filename() == std::to_string(pid)) {
      usage.ui_thread_on_cpu_ns = on_cpu_ns;
    }
    ++usage.threads;
  }
  return usage;
}

long clock_ticks_per_second() {
  return sysconf(_SC_CLK_TCK);
}

double waited_children_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto ms = [](const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::string load_average_1min() {
  std::istringstream fields(read_all("/proc/loadavg"));
  std::string one_minute;
  fields >> one_minute;
  return one_minute;
}

RunCost cost_between(const ProcessUsage& before, const ProcessUsage& after) {
  return {1000.0 * (after.cpu_ticks - before.cpu_ticks) / clock_ticks_per_second(),
          (after.ui_thread_on_cpu_ns - before.ui_thread_on_cpu_ns) / 1e6};
}

}  // namespace tavori::bench

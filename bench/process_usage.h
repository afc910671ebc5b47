#pragma once

#include <sys/types.h>

#include <string>

namespace tavori::bench {

// What Linux counts for a running process, summed over its threads.
struct ProcessUsage {
  long long cpu_ticks = 0;            // utime + stime of /proc/<pid>/stat, clock ticks
  long long on_cpu_ns = 0;            // first field of each thread's schedstat
  long long ui_thread_on_cpu_ns = 0;  // the same for the main thread alone
  long long context_switches = 0;     // voluntary + involuntary, each thread
  long long resident_kb = 0;          // VmRSS
  int threads = 0;
};

// Throws std::runtime_error when the process is gone.
ProcessUsage read_process_usage(pid_t pid);

// Clock ticks per second, for turning cpu_ticks into time.
long clock_ticks_per_second();

// What a process spent on a CPU between two readings.
struct RunCost {
  double all_threads_ms = 0;  // utime+stime, threads that ended between them too
  double ui_thread_ms = 0;    // schedstat of the main thread
};

RunCost cost_between(const ProcessUsage& before, const ProcessUsage& after);

// The CPU time, user and system, of every child process this process has
// waited for so far, in ms: read before and after a child's wait, the
// difference is that child's whole use.
double waited_children_cpu_ms();

// The machine's load average over the last minute, as /proc/loadavg shows it.
std::string load_average_1min();

}  // namespace tavori::bench

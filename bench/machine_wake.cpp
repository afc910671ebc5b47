// Figure 8: what one wake-up of another process costs on this machine, on the
// same CPU and across two, after an idle pause and back to back, quiet and
// busy. Every click of every clicker is such an exchange with the X server,
// and Tavori's status line is another; on a virtual machine a CPU that has
// gone idle can take far longer to wake than a running one, which the timing
// and CPU figures above then show.

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bench/figures.h"
#include "bench/machine_load.h"
#include "bench/summary.h"

namespace tavori::bench {

namespace {

using Clock = std::chrono::steady_clock;
using Microseconds = std::chrono::duration<double, std::micro>;

struct Placement {
  std::string name;
  int ping_cpu;
  int pong_cpu;
};

// The first two CPUs this process may run on; one when it has only one.
std::vector<int> usable_cpus() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    throw std::system_error(errno, std::generic_category(), "sched_getaffinity");
  }
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      cpus.push_back(cpu);
    }
  }
  return cpus;
}

void pin_to(int cpu) {
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(cpu, &only);
  sched_setaffinity(0, sizeof only, &only);
}

double process_cpu_us() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return used.tv_sec * 1e6 + used.tv_nsec / 1e3;
}

struct Exchanges {
  std::vector<double> round_trip_us;
  double ping_cpu_us_each = 0;  // the side that wakes the other and waits for its answer
};

bool write_byte(int fd) {
  const char byte = 'x';
  return write(fd, &byte, 1) == 1;
}

bool read_byte(int fd) {
  char byte = 0;
  return read(fd, &byte, 1) == 1;
}

// A child answers each byte with one; the parent pauses (letting both CPUs
// go idle) before each byte it sends and times the answer.
Exchanges exchange(const Placement& placement, int count, std::chrono::milliseconds pause) {
  int to_pong[2];
  int to_ping[2];
  if (pipe(to_pong) != 0 || pipe(to_ping) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  const pid_t pong = fork();
  if (pong < 0) {
    throw std::system_error(errno, std::generic_category(), "fork");
  }
  if (pong == 0) {
    close(to_pong[1]);
    close(to_ping[0]);
    pin_to(placement.pong_cpu);
    while (read_byte(to_pong[0]) && write_byte(to_ping[1])) {
    }
    _exit(0);
  }
  close(to_pong[0]);
  close(to_ping[1]);
  cpu_set_t before_pin;
  sched_getaffinity(0, sizeof before_pin, &before_pin);
  pin_to(placement.ping_cpu);
  Exchanges result;
  const double cpu_before = process_cpu_us();
  for (int i = 0; i < count; ++i) {
    const timespec idle{0, static_cast<long>(std::chrono::nanoseconds(pause).count())};
    nanosleep(&idle, nullptr);
    const Clock::time_point sent = Clock::now();
    if (!write_byte(to_pong[1]) || !read_byte(to_ping[0])) {
      break;
    }
    result.round_trip_us.push_back(Microseconds(Clock::now() - sent).count());
  }
  result.ping_cpu_us_each = (process_cpu_us() - cpu_before) / count;
  sched_setaffinity(0, sizeof before_pin, &before_pin);
  close(to_pong[1]);
  close(to_ping[0]);
  waitpid(pong, nullptr, 0);
  if (result.round_trip_us.size() != static_cast<std::size_t>(count)) {
    throw std::runtime_error("the answering process stopped answering");
  }
  return result;
}

}  // namespace

MarkdownTable machine_wake_table(const BenchPlan& plan) {
  MarkdownTable table;
  table.columns = {"machine",
                   "processes on",
                   "idle pause before each (ms)",
                   "exchanges",
                   "round trip mean (µs)",
                   "p50 (µs)",
                   "p99 (µs)",
                   "max (µs)",
                   "over 1 ms",
                   "waker's CPU per exchange (µs)"};
  const std::vector<int> cpus = usable_cpus();
  std::vector<Placement> placements = {{"one CPU", cpus.front(), cpus.front()}};
  if (cpus.size() > 1) {
    placements.push_back({"two CPUs", cpus[0], cpus[1]});
  }
  using std::chrono::milliseconds;
  for (const Machine machine : {Machine::quiet, Machine::busy}) {
    const MachineLoad load_while_measuring(machine);
    for (const Placement& placement : placements) {
      for (const milliseconds pause : {milliseconds(10), milliseconds(0)}) {
        const Exchanges measured = exchange(placement, plan.wake_exchanges, pause);
        const Summary trip = summarize(measured.round_trip_us);
        const auto over_1ms =
            std::count_if(measured.round_trip_us.begin(), measured.round_trip_us.end(),
                          [](double us) { return us > 1000; });
        table.rows.push_back({name_of(machine), placement.name, std::to_string(pause.count()),
                              std::to_string(trip.count), fixed(trip.mean, 0), fixed(trip.p50, 0),
                              fixed(trip.p99, 0), fixed(trip.max, 0), std::to_string(over_1ms),
                              fixed(measured.ping_cpu_us_each, 0)});
      }
    }
  }
  return table;
}

}  // namespace tavori::bench

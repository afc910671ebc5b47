// Keeps every CPU busy at normal priority for at most the given seconds, as
// other work on a user's desktop would: the bench's "busy" runs. The bench
// ends it when it is done; it also dies with the bench.
//
//   busy_load <seconds>

#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  char* end = nullptr;
  const long seconds = argc == 2 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc != 2 || *end != '\0' || seconds <= 0) {
    std::fprintf(stderr, "usage: busy_load <seconds>\n");
    return 2;
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::vector<std::thread> spinners;
  const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned cpu = 0; cpu < cpus; ++cpu) {
    spinners.emplace_back([until] {
      std::atomic<unsigned long> work = 0;
      while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 10000; ++i) {
          work.fetch_add(1, std::memory_order_relaxed);
        }
      }
    });
  }
  for (std::thread& spinner : spinners) {
    spinner.join();
  }
  return 0;
}

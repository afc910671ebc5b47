#include "tests/contracts/precise_wait_environment.h"

#include <ctime>

namespace tavori::testing::contract {

std::chrono::nanoseconds cpu_time_of_this_thread() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

}  // namespace tavori::testing::contract

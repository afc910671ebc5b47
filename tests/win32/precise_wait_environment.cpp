#include "tests/contracts/precise_wait_environment.h"

#include <windows.h>

namespace tavori::testing::contract {

std::chrono::nanoseconds cpu_time_of_this_thread() {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto hundred_ns = [](const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return std::chrono::nanoseconds(100 * (hundred_ns(kernel) + hundred_ns(user)));
}

}  // namespace tavori::testing::contract

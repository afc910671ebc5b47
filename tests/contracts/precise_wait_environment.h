#pragma once

#include <chrono>

namespace tavori::testing::contract {

// What the precise-wait suite needs from the system a backend runs on; each
// backend's test program defines it.

// Processor time the calling thread has used so far, in whatever steps the
// system counts it.
std::chrono::nanoseconds cpu_time_of_this_thread();

}  // namespace tavori::testing::contract

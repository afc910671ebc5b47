#include "bench/machine_load.h"

#include <chrono>
#include <thread>

namespace tavori::bench {

std::string name_of(Machine machine) {
  return machine == Machine::quiet ? "quiet" : "busy";
}

MachineLoad::MachineLoad(Machine machine) {
  if (machine == Machine::busy) {
    load_ =
        std::make_unique<testing::ChildProcess>(std::vector<std::string>{BUSY_LOAD_PATH, "3600"});
    // Its threads are spinning before the first measurement starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// The child is killed when it goes.
MachineLoad::~MachineLoad() = default;

}  // namespace tavori::bench

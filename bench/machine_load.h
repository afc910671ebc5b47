#pragma once

#include <memory>
#include <string>

#include "tests/support/child_process.h"

namespace tavori::bench {

// Whether a figure is taken on a quiet machine or with every CPU kept busy by
// other work at normal priority, as on a user's desktop.
enum class Machine { quiet, busy };

std::string name_of(Machine machine);

// While it lives on a busy machine, the busy_load program spins on every CPU
// (for an hour at most); on a quiet one it does nothing.
class MachineLoad {
 public:
  explicit MachineLoad(Machine machine);
  ~MachineLoad();
  MachineLoad(const MachineLoad&) = delete;
  MachineLoad& operator=(const MachineLoad&) = delete;

 private:
  std::unique_ptr<testing::ChildProcess> load_;
};

}  // namespace tavori::bench

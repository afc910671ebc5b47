#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/precise_wait.h"
#include "tests/fakes/action_log.h"

namespace tavori::testing {

// Records what was asked and returns at once, unless the test holds waiters:
// then each wait blocks until the test permits it, which makes races such as
// a stop during the last pause deterministic.
class FakeWait final : public PreciseWait {
 public:
  explicit FakeWait(std::shared_ptr<ActionLog> log = std::make_shared<ActionLog>());

  void wait(double seconds) override;

  void hold();
  void permit(size_t waits);
  void release_all();
  // Blocks the test until this many waits have begun (true) or time runs out.
  bool wait_until_entered(size_t count,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
  std::vector<double> asked() const;

 private:
  std::shared_ptr<ActionLog> log_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<double> asked_;
  bool holding_ = false;
  size_t permits_ = 0;
};

}  // namespace tavori::testing

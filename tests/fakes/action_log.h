#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace tavori::testing {

// One ordered record of what the fake mouse and the fake wait were asked to
// do, so a test can see the order across both ("wait 0.3", "move 10,20").
class ActionLog {
 public:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

}  // namespace tavori::testing

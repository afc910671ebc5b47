#include "tests/fakes/fake_wait.h"

#include <sstream>

namespace tavori::testing {

FakeWait::FakeWait(std::shared_ptr<ActionLog> log) : log_(std::move(log)) {}

void FakeWait::wait(double seconds) {
  std::ostringstream entry;
  entry << "wait " << seconds;
  log_->add(entry.str());
  std::unique_lock lock(mutex_);
  asked_.push_back(seconds);
  changed_.notify_all();
  changed_.wait(lock, [this] { return !holding_ || permits_ > 0; });
  if (holding_) {
    --permits_;
  }
}

void FakeWait::hold() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void FakeWait::permit(size_t waits) {
  std::lock_guard lock(mutex_);
  permits_ += waits;
  changed_.notify_all();
}

void FakeWait::release_all() {
  std::lock_guard lock(mutex_);
  holding_ = false;
  changed_.notify_all();
}

bool FakeWait::wait_until_entered(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return asked_.size() >= count; });
}

std::vector<double> FakeWait::asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

}  // namespace tavori::testing

#include "tests/fakes/fake_mouse.h"

#include <stdexcept>
#include <string>

namespace tavori::testing {

FakeMouse::FakeMouse(std::shared_ptr<ActionLog> log) : log_(std::move(log)) {}

ScreenPos FakeMouse::position() {
  std::lock_guard lock(mutex_);
  if (position_fails_) {
    throw std::runtime_error("无法读取鼠标位置");
  }
  return position_;
}

void FakeMouse::click_at(ScreenPos target) {
  {
    std::lock_guard lock(mutex_);
    latch_.admit_click(target, monitors_);
  }
  act(MouseAction::Kind::move, target);
  act(MouseAction::Kind::click, std::nullopt);
}

void FakeMouse::act(MouseAction::Kind kind, std::optional<ScreenPos> target) {
  const MouseAction done = record(kind, target);
  // A lock of its own, so the observer may call back into the mouse and a
  // test that resets the observer knows no call is still running.
  std::lock_guard lock(observer_mutex_);
  if (after_action_) {
    after_action_(done);
  }
}

MouseAction FakeMouse::record(MouseAction::Kind kind, std::optional<ScreenPos> target) {
  std::lock_guard lock(mutex_);
  const ScreenPos pos = target.value_or(position_);  // a click lands where the pointer is
  if (failure_ && failure_->first == actions_.size()) {
    const Failure failure = failure_->second;
    failure_.reset();  // one failure per fail_at
    if (failure == Failure::fail_safe) {
      throw FailSafeError();
    }
    throw std::runtime_error("模拟鼠标故障");
  }
  actions_.push_back({kind, pos});
  if (kind == MouseAction::Kind::move) {
    position_ = pos;
  }
  const char* verb = kind == MouseAction::Kind::move ? "move " : "click ";
  log_->add(verb + std::to_string(pos.x) + "," + std::to_string(pos.y));
  return actions_.back();
}

void FakeMouse::after_each_action(std::function<void(const MouseAction&)> observer) {
  std::lock_guard lock(observer_mutex_);
  after_action_ = std::move(observer);
}

void FakeMouse::enable_fail_safe() {
  std::lock_guard lock(mutex_);
  fail_safe_enabled_ = true;
  latch_.enable();
}

void FakeMouse::watch_corners() {
  std::lock_guard lock(mutex_);
  latch_.start_watching();
  latch_.observe(position_, monitors_);
}

void FakeMouse::stop_watching_corners() {
  latch_.stop_watching();
}

bool FakeMouse::corner_visited() {
  return latch_.visited();
}

bool FakeMouse::watching_corners() const {
  return latch_.watching();
}

void FakeMouse::set_position(ScreenPos pos) {
  std::lock_guard lock(mutex_);
  position_ = pos;
}

void FakeMouse::user_moves_to(ScreenPos pos) {
  std::lock_guard lock(mutex_);
  position_ = pos;
  latch_.observe(pos, monitors_);
}

void FakeMouse::set_monitors(std::vector<MonitorRect> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void FakeMouse::fail_at(size_t action_index, Failure failure) {
  std::lock_guard lock(mutex_);
  failure_ = {action_index, failure};
}

void FakeMouse::fail_position_reads() {
  std::lock_guard lock(mutex_);
  position_fails_ = true;
}

std::vector<MouseAction> FakeMouse::actions() const {
  std::lock_guard lock(mutex_);
  return actions_;
}

std::vector<ScreenPos> FakeMouse::clicks() const {
  std::vector<ScreenPos> result;
  for (const MouseAction& action : actions()) {
    if (action.kind == MouseAction::Kind::click) {
      result.push_back(action.pos);
    }
  }
  return result;
}

bool FakeMouse::fail_safe_enabled() const {
  std::lock_guard lock(mutex_);
  return fail_safe_enabled_;
}

}  // namespace tavori::testing

#include <algorithm>
#include <climits>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "app/run_shared.h"
#include "app/tavori_app.h"

namespace tavori {
namespace {

// Jitter is not clamped to the screen, only kept inside what a position can
// hold, so an absurd jitter can never overflow into a wrong place; the mouse
// refuses a point that lies on no screen.
int offset_within_int(int coordinate, long long offset) {
  return static_cast<int>(std::clamp<long long>(coordinate + offset, INT_MIN, INT_MAX));
}

}  // namespace

std::string target_label(ScreenPos pos) {
  return std::to_string(pos.x) + ", " + std::to_string(pos.y);
}

RandomDraw system_random_draw() {
  struct Generator {
    std::mutex mutex;
    std::mt19937_64 engine{std::random_device{}()};
  };
  auto generator = std::make_shared<Generator>();
  return [generator](long long low, long long high) {
    std::lock_guard lock(generator->mutex);
    return std::uniform_int_distribution<long long>(low, high)(generator->engine);
  };
}

std::optional<ScreenPos> TavoriApp::pos_delete() const {
  return shared_->store.delete_target();
}

std::optional<ScreenPos> TavoriApp::pos_confirm() const {
  return shared_->store.confirm_target();
}

void TavoriApp::capture_delete() {
  record_delete(shared_->mouse->position());
}

void TavoriApp::capture_confirm() {
  record_confirm(shared_->mouse->position());
}

void TavoriApp::record_delete(ScreenPos pos) {
  shared_->store.set_delete_target(pos);
  delete_var->set(target_label(pos));
}

void TavoriApp::record_confirm(ScreenPos pos) {
  shared_->store.set_confirm_target(pos);
  confirm_var->set(target_label(pos));
}

bool TavoriApp::_check_ready() {
  if (pos_delete() && pos_confirm()) {
    return true;
  }
  root.show_message(MessageKind::warning, "缺少坐标", "请先记录删除与确认两个坐标（F6/F7）。");
  return false;
}

ScreenPos TavoriApp::_with_jitter(ScreenPos pos, long long jitter, const RandomDraw& draw) {
  if (jitter <= 0) {
    return pos;
  }
  const long long jx = draw(-jitter, jitter);
  const long long jy = draw(-jitter, jitter);
  return {offset_within_int(pos.x, jx), offset_within_int(pos.y, jy)};
}

void TavoriApp::_move_and_click(RunShared& shared, ScreenPos target, double delay_before) {
  shared.wait->wait(delay_before);
  shared.mouse->click_at(target);
}

void TavoriApp::_do_one_round(RunShared& shared) {
  const double step_delay = shared.store.read_seconds(Setting::step_delay);
  const long long jitter = shared.store.read_integer(Setting::jitter_px);
  // Each target is read when its click is aimed, so a target recorded again
  // during a run applies from its next click.
  const auto first = shared.store.delete_target();
  if (!first) {
    throw std::runtime_error("删除按钮坐标未记录。");
  }
  _move_and_click(shared, _with_jitter(*first, jitter, shared.draw), step_delay);
  const auto second = shared.store.confirm_target();
  if (!second) {
    throw std::runtime_error("确认按钮坐标未记录。");
  }
  _move_and_click(shared, _with_jitter(*second, jitter, shared.draw), step_delay);
}

// Only while nothing else clicks: a test round beside a run or a countdown
// would put its clicks between the run's. The watch ends before the dialog,
// whose own event loop may let a run start that needs a watch of its own.
void TavoriApp::test_once() {
  if (phase() != RunPhase::idle) {
    return;
  }
  if (!_check_ready() || phase() != RunPhase::idle) {
    return;
  }
  shared_->mouse->watch_corners();
  std::optional<std::string> failure;
  try {
    _do_one_round(*shared_);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  shared_->mouse->stop_watching_corners();
  if (failure) {
    root.show_message(MessageKind::error, "错误", *failure);
  } else {
    root.show_message(MessageKind::info, "测试完成", "已完成一次：删除→确认");
  }
}

}  // namespace tavori

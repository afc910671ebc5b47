#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/mouse.h"
#include "platform/shared/corner_latch.h"
#include "tests/fakes/action_log.h"

namespace tavori::testing {

struct MouseAction {
  enum class Kind { move, click };
  Kind kind;
  ScreenPos pos;
  friend bool operator==(const MouseAction&, const MouseAction&) = default;
};

// Records each click as a move and a click, reads a scripted position, and
// can fail at a chosen action with the emergency stop or with another error.
// The corner watch is the real one (CornerLatch) over a scripted desktop: the
// user's hand is user_moves_to().
class FakeMouse final : public Mouse {
 public:
  enum class Failure { fail_safe, other };

  explicit FakeMouse(std::shared_ptr<ActionLog> log = std::make_shared<ActionLog>());

  ScreenPos position() override;
  void click_at(ScreenPos target) override;
  void enable_fail_safe() override;
  void watch_corners() override;
  void stop_watching_corners() override;
  bool corner_visited() override;

  void set_position(ScreenPos pos);
  // The user moves the pointer there, as the watch sees it.
  void user_moves_to(ScreenPos pos);
  // The monitors the desktop has; one of 1920x1080 at first.
  void set_monitors(std::vector<MonitorRect> monitors);
  bool watching_corners() const;
  // The action with this index (0 = the first move or click) throws instead.
  void fail_at(size_t action_index, Failure failure);
  void fail_position_reads();
  // Called after each recorded move or click; returns once no call is running.
  void after_each_action(std::function<void(const MouseAction&)> observer);
  std::vector<MouseAction> actions() const;
  std::vector<ScreenPos> clicks() const;
  bool fail_safe_enabled() const;

 private:
  void act(MouseAction::Kind kind, std::optional<ScreenPos> target);
  MouseAction record(MouseAction::Kind kind, std::optional<ScreenPos> target);

  std::shared_ptr<ActionLog> log_;
  mutable std::mutex mutex_;
  ScreenPos position_{};
  std::vector<MouseAction> actions_;
  std::vector<MonitorRect> monitors_{{0, 0, 1920, 1080}};
  CornerLatch latch_;
  std::optional<std::pair<size_t, Failure>> failure_;
  bool position_fails_ = false;
  bool fail_safe_enabled_ = false;
  std::mutex observer_mutex_;
  std::function<void(const MouseAction&)> after_action_;
};

}  // namespace tavori::testing

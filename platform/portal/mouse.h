#pragma once

#include <QDBusObjectPath>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/mouse.h"
#include "platform/portal/state.h"
#include "platform/shared/corner_latch.h"

namespace tavori::portal {

// The pointer through the RemoteDesktop portal: libei's absolute pointer
// where the desktop gave one, otherwise absolute motion on the screen-cast
// stream that shows the target and the left button, by D-Bus. The corner
// watch follows the cursor the screen cast shows (its own latch, fed through
// State). Every call waits, bounded in time, for the desktop to take the
// events, so a desktop that stops answering ends a run instead of hanging it.
class Mouse final : public tavori::Mouse {
 public:
  explicit Mouse(std::shared_ptr<State> state);

  ScreenPos position() override;
  void click_at(ScreenPos target) override;
  void enable_fail_safe() override;
  void watch_corners() override;
  void stop_watching_corners() override;
  bool corner_visited() override;

 private:
  ScreenPos seen_pointer() const;
  void admit_click(ScreenPos target);
  void move_by_notify(const QDBusObjectPath& session, ScreenPos target);

  // The program's own last click, until the cast has shown the pointer
  // where that click left it.
  struct OwnClick {
    std::uint64_t number = 0;
    ScreenPos target;
    std::chrono::steady_clock::time_point done;
  };

  std::shared_ptr<State> state_;
  // This mouse's emergency stop, fed by the cast's thread through State.
  std::shared_ptr<CornerLatch> latch_ = std::make_shared<CornerLatch>();
  std::mutex mutex_;  // one click at a time, in order
  bool warmed_up_ = false;
  std::mutex own_click_mutex_;
  std::uint64_t clicks_ = 0;
  std::optional<OwnClick> unconfirmed_click_;
};

}  // namespace tavori::portal

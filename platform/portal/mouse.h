#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/mouse.h"
#include "platform/portal/state.h"

namespace tavori::portal {

// The pointer through the RemoteDesktop portal: libei's absolute pointer
// where the desktop gave one, otherwise absolute motion on the screen-cast
// stream that shows the target and the left button, by D-Bus. Every call
// waits, bounded in time, for the desktop to take the events, so a desktop
// that stops answering ends a run instead of hanging it.
class Mouse final : public tavori::Mouse {
 public:
  explicit Mouse(std::shared_ptr<State> state) : state_(std::move(state)) {}

  ScreenPos position() override;
  void move_to(ScreenPos target) override;
  void left_click() override;
  void enable_fail_safe() override { fail_safe_ = true; }

 private:
  ScreenPos seen_pointer() const;
  void check_corner();

  std::shared_ptr<State> state_;
  std::atomic<bool> fail_safe_{false};
  std::mutex mutex_;  // one move or click at a time, in order
  std::optional<ScreenPos> own_target_;
  bool warmed_up_ = false;
};

}  // namespace tavori::portal

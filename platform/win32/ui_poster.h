#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "platform/toolkit.h"

namespace tavori::win32 {

// Calls from any thread queued for the UI thread: a locked queue, and one wake
// message at a time to the toolkit's message window while the queue holds
// calls. Shared with background threads that may outlive the loop.
class UiPoster final : public Poster {
 public:
  static constexpr UINT wake_message = WM_APP + 1;

  explicit UiPoster(HWND wake_target) : wake_target_(wake_target) {}

  void post(std::function<void()> call) override;

  // UI thread, on the wake message: runs the oldest queued call, guarded, and
  // wakes the loop again for the next one first. One call per message, so that
  // while a call waits in a dialog the dialog's own loop runs the later ones,
  // still in order.
  void run_next();

  // UI thread, once the loop has ended: queued calls are dropped and later
  // posts do nothing.
  void close();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
  HWND wake_target_;
  bool wake_pending_ = false;
  bool closed_ = false;
};

}  // namespace tavori::win32

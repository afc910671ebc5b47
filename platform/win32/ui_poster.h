#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "platform/toolkit.h"

namespace tavori::win32 {

// Calls from any thread queued for the UI thread: a locked queue, and one
// message to the toolkit's message window to wake the loop when the queue
// stops being empty. Shared with background threads that may outlive the loop.
class UiPoster final : public Poster {
 public:
  static constexpr UINT wake_message = WM_APP + 1;

  explicit UiPoster(HWND wake_target) : wake_target_(wake_target) {}

  void post(std::function<void()> call) override;

  // UI thread: runs the queued calls, oldest first, each guarded. A call that
  // opens a dialog runs the later ones from the dialog's own loop, still in order.
  void run_pending();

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

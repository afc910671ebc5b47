#include "platform/win32/ui_poster.h"

#include <utility>

#include "platform/callback_guard.h"

namespace tavori::win32 {

void UiPoster::post(std::function<void()> call) {
  const std::lock_guard lock(mutex_);
  if (closed_) {
    return;
  }
  calls_.push_back(std::move(call));
  if (!wake_pending_) {
    wake_pending_ = PostMessageW(wake_target_, wake_message, 0, 0) != FALSE;
  }
}

void UiPoster::run_next() {
  std::function<void()> call;
  {
    const std::lock_guard lock(mutex_);
    if (calls_.empty()) {
      wake_pending_ = false;
      return;
    }
    call = std::move(calls_.front());
    calls_.pop_front();
    // A single wake message is ever queued, so a busy worker cannot fill the
    // thread's message queue.
    wake_pending_ = !calls_.empty() && PostMessageW(wake_target_, wake_message, 0, 0) != FALSE;
  }
  run_guarded(call);
}

void UiPoster::close() {
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(calls_);
  }
  // `dropped` goes out of scope here, outside the lock: what the calls held
  // may run code of its own when released.
}

}  // namespace tavori::win32

#include "platform/win32/ui_poster.h"

#include <utility>

#include "platform/shared/callback_guard.h"

namespace tavori::win32 {
namespace {

// A thread's queue hands out posted messages before it paints or fires a
// timer, so with a wake always queued, a worker that never stops posting would
// freeze both. Between two posted calls, whatever waits to be painted or fired
// is handled first, as the loop would have done on an empty queue: a paint
// before a timer, as the queue itself orders them, so a timer that came due
// while the thread was held up does not run ahead of a paint asked for before.
void let_painting_and_timers_through() {
  if (HIWORD(GetQueueStatus(QS_PAINT | QS_TIMER)) == 0) {
    return;
  }
  // Each window painted validates itself; the bound keeps a window that does
  // not from holding the calls up.
  constexpr int most_messages = 128;
  MSG message;
  for (int handled = 0; handled < most_messages; ++handled) {
    if (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE) == FALSE &&
        PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) == FALSE) {
      return;
    }
    DispatchMessageW(&message);
  }
}

}  // namespace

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
  bool more_to_come = false;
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
    more_to_come = !calls_.empty();
    wake_pending_ = more_to_come && PostMessageW(wake_target_, wake_message, 0, 0) != FALSE;
  }
  run_guarded(call);
  if (more_to_come) {
    let_painting_and_timers_through();
  }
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

#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/key_hook.h"
#include "platform/shared/hook_thread.h"

namespace tavori::win32 {

// A thread of its own that calls on_press for the keys the hook hands on.
// Handing on is a posted thread message: it never waits, so the hook returns
// to Windows at once whatever on_press waits for (the mouse, the UI thread).
class KeyDelivery {
 public:
  // Throws std::runtime_error when no thread can be had.
  explicit KeyDelivery(std::function<void(Key)> on_press);

  // Where the hook posts keys: the delivery thread's id.
  DWORD thread_id() const { return thread_id_; }

  // No key is delivered after it returns. From inside on_press it returns at
  // once and the thread ends when on_press does.
  void stop();

 private:
  std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
  DWORD thread_id_ = 0;
  HookThread thread_;  // last: stopped before the rest goes
};

// Hands `key` to the delivery thread `thread_id` without waiting. Safe to
// call from a hook procedure.
void hand_on(DWORD thread_id, Key key) noexcept;

}  // namespace tavori::win32

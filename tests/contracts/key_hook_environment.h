#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/key_hook.h"
#include "tests/support/poll_until.h"

namespace tavori::testing::contract {

// Keys the suite types, and what the user may hold down around one.
enum class TypedKey { f5, f6, f7, f8, f9, f10, a, k };
enum class Held { nothing, ctrl, shift, alt };

// A window of another client that has the keyboard focus.
class FocusedWindow {
 public:
  virtual ~FocusedWindow() = default;
  // Whether `key` reached the window within `timeout`.
  virtual bool received(TypedKey key, std::chrono::milliseconds timeout) = 0;
};

// What the key hook suite needs from the desktop a backend runs on. Each
// test makes a fresh one before it makes the hook with it; the backend's test
// program defines make_key_hook_environment().
class KeyHookEnvironment {
 public:
  virtual ~KeyHookEnvironment() = default;

  // The backend's key hook on this desktop, not started: what the suite tests.
  virtual std::shared_ptr<KeyHook> make_key_hook() = 0;

  // Presses and releases `key` from outside the program as the user's
  // keyboard would (XTest, SendInput), with `held` down around it.
  virtual void type(TypedKey key, Held held = Held::nothing) = 0;

  // Waits until `done` holds or `timeout` has passed, doing meanwhile what
  // the system needs of the test's thread (Windows: handling its messages;
  // elsewhere nothing, so `done` is asked every 2 ms). Returns whether `done`
  // held.
  virtual bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // The threads this process has now, by the system's ids.
  virtual std::set<std::string> thread_ids() = 0;

  // A window with the keyboard focus, or none when this desktop gives none.
  virtual std::unique_ptr<FocusedWindow> open_focused_window() = 0;

  // What the desktop lets a hook have. A hook of its own (X11, Windows) sees
  // every key, with any modifiers, on threads it starts. The GlobalShortcuts
  // portal hands on only the shortcuts it bound, F6 to F9 pressed alone, on
  // the thread that speaks with the portal.
  virtual bool sees_every_key() const { return true; }
  virtual bool runs_threads_of_its_own() const { return true; }
};

inline bool KeyHookEnvironment::wait_until(const std::function<bool()>& done,
                                           std::chrono::milliseconds timeout) {
  return poll_until(done, timeout, std::chrono::milliseconds(2));
}

std::unique_ptr<KeyHookEnvironment> make_key_hook_environment();

}  // namespace tavori::testing::contract

#pragma once

#include <functional>
#include <memory>

namespace tavori {

// The only keys the program tells apart; the hook maps every other key to
// `other` and keeps nothing of it.
enum class Key { other, f6, f7, f8, f9 };

// Key presses from the whole desktop, delivered on the hook's own thread. The
// hook neither blocks nor swallows keys, and never stores, logs or prints one.
class KeyHook {
 public:
  virtual ~KeyHook() = default;
  // Throws std::runtime_error when the desktop offers no global key events.
  virtual void start(std::function<void(Key)> on_press) = 0;
  // No press is delivered after it returns. May throw; may be called twice.
  virtual void stop() = 0;
};

}  // namespace tavori

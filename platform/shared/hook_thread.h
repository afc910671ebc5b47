#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace tavori {

// The thread a key hook listens on, from start to stop. The body runs on a
// thread of its own; a stop asks it to end and waits for it, unless the stop
// comes from that thread itself (a callback that stops the hook), which cannot
// wait for itself: then the thread runs out on its own once the body returns.
// The body must keep alive whatever it works with, as such a thread outlives
// the stop and may outlive the HookThread.
class HookThread {
 public:
  // How one start's body is brought to an end.
  struct Stopping {
    // Asks the body to return soon. Called under the lock by the one stop()
    // that ends the thread, so a stop that finds nothing left to end returns
    // after the body was asked. If it throws, the thread runs on and stop()
    // throws what it threw.
    std::function<void()> ask;
    // What has to end after the thread did; called by that stop() once the
    // thread ended (or was left to end), outside the lock. May be empty.
    std::function<void()> then = {};
  };

  HookThread() = default;
  ~HookThread();
  HookThread(const HookThread&) = delete;
  HookThread& operator=(const HookThread&) = delete;

  // Runs `body` on a new thread, to be ended with `stopping`. Throws
  // std::runtime_error when a thread already runs or no thread can be had.
  void start(std::function<void()> body, Stopping stopping);
  // The same for a body that must get ready before start() returns: `ready`
  // is called under the lock once the thread runs; it waits for the body,
  // then says how to end it. When it throws, the body must be returning on
  // its own: the thread is waited for and start() throws what it threw.
  void start(std::function<void()> body, const std::function<Stopping()>& ready);

  // Ends the running thread, if any; safe to call twice, from any thread.
  void stop();

 private:
  std::mutex mutex_;
  std::thread thread_;
  Stopping stopping_;
};

}  // namespace tavori

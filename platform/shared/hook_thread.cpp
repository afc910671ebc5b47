#include "platform/shared/hook_thread.h"

#include <stdexcept>
#include <system_error>
#include <utility>

namespace tavori {

HookThread::~HookThread() {
  try {
    stop();
  } catch (...) {
    // Leaving anyway; the thread ends with the process.
  }
  // A stop that failed leaves the thread running, and a std::thread destroyed
  // while it runs would end the process at once.
  if (thread_.joinable()) {
    thread_.detach();
  }
}

void HookThread::start(std::function<void()> body, Stopping stopping) {
  start(std::move(body), [&stopping] { return std::move(stopping); });
}

void HookThread::start(std::function<void()> body, const std::function<Stopping()>& ready) {
  const std::lock_guard lock(mutex_);
  if (thread_.joinable()) {
    throw std::runtime_error("全局热键监听已经在运行。");
  }
  std::thread thread;
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    throw std::runtime_error("无法启动全局热键监听线程。");
  }
  try {
    stopping_ = ready();
  } catch (...) {
    thread.join();
    throw;
  }
  thread_ = std::move(thread);
}

void HookThread::stop() {
  std::thread thread;
  Stopping stopping;
  {
    const std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
      return;
    }
    stopping_.ask();
    thread = std::move(thread_);
    stopping = std::exchange(stopping_, {});
  }
  // Waited for outside the lock: a body that calls stop() must not wait for
  // a stop() that waits for it.
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
  } else {
    thread.join();
  }
  if (stopping.then) {
    stopping.then();
  }
}

}  // namespace tavori

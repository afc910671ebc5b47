#include "platform/linux/lost_display_exit.h"

#include <unistd.h>

#include <atomic>

namespace tavori::linux_desktop {

void exit_for_lost_display() noexcept {
  static std::atomic_flag reported = ATOMIC_FLAG_INIT;
  if (reported.test_and_set()) {
    // Another thread is writing the message and will end the process.
    for (;;) {
      pause();
    }
  }
  static const char message[] = "与 X 服务器的连接已断开，Tavori 退出。\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  _exit(1);
}

}  // namespace tavori::linux_desktop

#include "platform/x11/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace tavori::x11 {

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) {
    throw std::runtime_error("无法创建热键监听的唤醒通道。");
  }
}

WakeSignal::~WakeSignal() {
  close(fd_);
}

void WakeSignal::raise() {
  const std::uint64_t one = 1;
  // Only fails when the counter is about to overflow, and then it is readable anyway.
  [[maybe_unused]] ssize_t written = write(fd_, &one, sizeof one);
}

void WakeSignal::clear() {
  std::uint64_t count = 0;
  // Nothing to read is as good as having read it.
  [[maybe_unused]] ssize_t read_bytes = read(fd_, &count, sizeof count);
}

}  // namespace tavori::x11

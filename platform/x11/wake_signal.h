#pragma once

namespace tavori::x11 {

// A file descriptor that one thread makes readable to wake another that
// sleeps in poll(): the hook thread waits on it beside the X connection.
class WakeSignal {
 public:
  WakeSignal();  // throws std::runtime_error
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  int fd() const { return fd_; }
  void raise();
  // Reads the signal back, so poll() sleeps again until the next raise().
  void clear();

 private:
  int fd_;
};

}  // namespace tavori::x11

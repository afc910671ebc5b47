// A program that keeps the X11 backend busy, for tests that take the X server
// away from under it.
//
//   x11_backend_user mouse   moves the pointer every 10 ms
//   x11_backend_user hook    starts the key hook and otherwise sleeps
//
// Prints "ready" once the backend is in use.

#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

#include "platform/x11/key_hook.h"
#include "platform/x11/mouse.h"

namespace {

void say_ready() {
  std::puts("ready");
  std::fflush(stdout);
}

[[noreturn]] void keep_moving(tavori::Mouse& mouse) {
  say_ready();
  for (int step = 0;; ++step) {
    mouse.click_at({100 + step % 200, 100});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

[[noreturn]] void keep_listening(tavori::KeyHook& hook) {
  hook.start([](tavori::Key) {});
  say_ready();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::hours(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 2 ? argv[1] : "";
  if (mode == "mouse") {
    keep_moving(*tavori::x11::make_mouse());
  }
  if (mode == "hook") {
    const auto mouse = tavori::x11::make_mouse();  // idle beside the hook, as in the program
    keep_listening(*tavori::x11::make_key_hook());
  }
  std::fprintf(stderr, "usage: x11_backend_user mouse|hook\n");
  return 2;
}

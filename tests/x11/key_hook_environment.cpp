// The key hook suite on a private Xvfb: keys typed by xdotool through XTest
// as a user's keyboard would, and a window of the test's own that holds the
// keyboard focus.

// GoogleTest (through private_display.h) before Xlib: Xlib's macros (None,
// Bool, Status) would break it.
#include "tests/x11/private_display.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <stdexcept>
#include <thread>

#include "platform/x11/key_hook.h"
#include "tests/contracts/key_hook_environment.h"
#include "tests/support/process_threads.h"

namespace tavori::testing::contract {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// xdotool's names for what the suite types.
std::string key_name(TypedKey key) {
  switch (key) {
    case TypedKey::f5:
      return "F5";
    case TypedKey::f6:
      return "F6";
    case TypedKey::f7:
      return "F7";
    case TypedKey::f8:
      return "F8";
    case TypedKey::f9:
      return "F9";
    case TypedKey::f10:
      return "F10";
    case TypedKey::a:
      return "a";
    case TypedKey::k:
      return "k";
  }
  return {};
}

std::string held_prefix(Held held) {
  switch (held) {
    case Held::nothing:
      return "";
    case Held::ctrl:
      return "ctrl+";
    case Held::shift:
      return "shift+";
    case Held::alt:
      return "alt+";
  }
  return {};
}

KeySym keysym_of(TypedKey key) {
  return XStringToKeysym(key_name(key).c_str());
}

// A mapped top-level window with the input focus, on a connection of its own.
class X11FocusedWindow final : public FocusedWindow {
 public:
  X11FocusedWindow() : connection_(XOpenDisplay(nullptr)) {
    if (connection_ == nullptr) {
      throw std::runtime_error("cannot open a connection for the focused window");
    }
    XSetWindowAttributes attributes{};
    attributes.event_mask = KeyPressMask | StructureNotifyMask;
    window_ = XCreateWindow(connection_, DefaultRootWindow(connection_), 100, 100, 300, 80, 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
    XMapRaised(connection_, window_);
    XEvent event;
    do {
      XWindowEvent(connection_, window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    XSetInputFocus(connection_, window_, RevertToParent, CurrentTime);
    XSync(connection_, False);
  }
  ~X11FocusedWindow() override { XCloseDisplay(connection_); }

  bool received(TypedKey key, milliseconds timeout) override {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
      while (XPending(connection_) > 0) {
        XEvent event;
        XNextEvent(connection_, &event);
        if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == keysym_of(key)) {
          return true;
        }
      }
      if (Clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
  }

 private:
  Display* connection_;
  Window window_ = 0;
};

class X11KeyHookEnvironment final : public KeyHookEnvironment {
 public:
  std::shared_ptr<KeyHook> make_key_hook() override { return x11::make_key_hook(); }
  void type(TypedKey key, Held held) override {
    display_.xdotool({"key", held_prefix(held) + key_name(key)});
  }

  std::set<std::string> thread_ids() override { return tavori::testing::process_thread_ids(); }

  std::unique_ptr<FocusedWindow> open_focused_window() override {
    return std::make_unique<X11FocusedWindow>();
  }

 private:
  x11::testing::PrivateDisplay display_;
};

}  // namespace

std::unique_ptr<KeyHookEnvironment> make_key_hook_environment() {
  return std::make_unique<X11KeyHookEnvironment>();
}

}  // namespace tavori::testing::contract

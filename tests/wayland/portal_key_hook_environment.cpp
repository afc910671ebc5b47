// The key hook suite on the headless GNOME Shell session, against the portal
// key hook on the session this program was granted once (granted_portal.h):
// keys typed by desktop_hand.py through mutter's input API, as a keyboard
// would. The shortcuts the portal bound are F6 to F9 alone, and they arrive
// on the thread that speaks with the portal.

#include "tests/contracts/key_hook_environment.h"

#include <chrono>
#include <string>

#include "platform/portal/key_hook.h"
#include "tests/support/process_threads.h"
#include "tests/wayland/granted_portal.h"
#include "tests/wayland/hand_steps.h"

namespace tavori::testing::contract {
namespace {

// The keys' evdev codes, as the hand presses them.
int evdev_code(TypedKey key) {
  switch (key) {
    case TypedKey::f5:
      return 63;
    case TypedKey::f6:
      return 64;
    case TypedKey::f7:
      return 65;
    case TypedKey::f8:
      return 66;
    case TypedKey::f9:
      return 67;
    case TypedKey::f10:
      return 68;
    case TypedKey::a:
      return 30;
    case TypedKey::k:
      return 37;
  }
  return 0;
}

std::string held_codes(Held held) {
  switch (held) {
    case Held::nothing:
      return "";
    case Held::ctrl:
      return "29+";
    case Held::shift:
      return "42+";
    case Held::alt:
      return "56+";
  }
  return {};
}

class PortalKeyHookEnvironment final : public KeyHookEnvironment {
 public:
  std::shared_ptr<KeyHook> make_key_hook() override {
    return std::make_shared<portal::KeyHook>(portal::testing::granted_state());
  }

  void type(TypedKey key, Held held) override {
    play_hand_step("key:" + held_codes(held) + std::to_string(evdev_code(key)));
  }

  std::set<std::string> thread_ids() override { return process_thread_ids(); }

  // The shortcuts are the desktop's: it hands the program F6 to F9 and gives
  // every other key to the focused window itself.
  std::unique_ptr<FocusedWindow> open_focused_window() override { return nullptr; }

  bool sees_every_key() const override { return false; }
  bool runs_threads_of_its_own() const override { return false; }
};

}  // namespace

std::unique_ptr<KeyHookEnvironment> make_key_hook_environment() {
  return std::make_unique<PortalKeyHookEnvironment>();
}

}  // namespace tavori::testing::contract

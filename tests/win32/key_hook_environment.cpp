// The key hook suite on the Windows desktop (Wine's, in these runs): keys
// sent with SendInput as a keyboard would, and an edit control of the test's
// own that holds the keyboard focus.

#include "tests/contracts/key_hook_environment.h"

#include <windows.h>

#include <tlhelp32.h>

#include <stdexcept>

#include "platform/win32/key_hook.h"
#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/synthetic_keys.h"

namespace tavori::testing::contract {
namespace {

using win32::testing::pump_until;

WORD virtual_key_of(TypedKey key) {
  switch (key) {
    case TypedKey::f5:
      return VK_F5;
    case TypedKey::f6:
      return VK_F6;
    case TypedKey::f7:
      return VK_F7;
    case TypedKey::f8:
      return VK_F8;
    case TypedKey::f9:
      return VK_F9;
    case TypedKey::f10:
      return VK_F10;
    case TypedKey::a:
      return 'A';
    case TypedKey::k:
      return 'K';
  }
  return 0;
}

WORD virtual_key_of(Held held) {
  switch (held) {
    case Held::nothing:
      return 0;
    case Held::ctrl:
      return VK_CONTROL;
    case Held::shift:
      return VK_SHIFT;
    case Held::alt:
      return VK_MENU;
  }
  return 0;
}

// A letter typed into an edit control shows as its small letter.
wchar_t character_of(TypedKey key) {
  return key == TypedKey::a ? L'a' : key == TypedKey::k ? L'k' : L'\0';
}

class Win32FocusedWindow final : public FocusedWindow {
 public:
  explicit Win32FocusedWindow(HWND edit) : edit_(edit) {}
  ~Win32FocusedWindow() override { DestroyWindow(edit_); }

  bool received(TypedKey key, std::chrono::milliseconds timeout) override {
    return pump_until(
        [&] {
          return win32::testing::text_of(edit_).find(character_of(key)) != std::wstring::npos;
        },
        timeout);
  }

 private:
  HWND edit_;
};

class Win32KeyHookEnvironment final : public KeyHookEnvironment {
 public:
  std::shared_ptr<KeyHook> make_key_hook() override { return win32::make_key_hook(); }
  void type(TypedKey key, Held held) override {
    if (!win32::testing::tap_key(virtual_key_of(key), virtual_key_of(held))) {
      throw std::runtime_error("SendInput did not take the key events");
    }
  }

  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) override {
    return pump_until(done, timeout);
  }

  std::set<std::string> thread_ids() override {
    std::set<std::string> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(snapshot, &thread); more;
         more = Thread32Next(snapshot, &thread)) {
      if (thread.th32OwnerProcessID == GetCurrentProcessId()) {
        ids.insert(std::to_string(thread.th32ThreadID));
      }
    }
    CloseHandle(snapshot);
    return ids;
  }

  std::unique_ptr<FocusedWindow> open_focused_window() override {
    const HWND edit =
        CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 80,
                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (edit == nullptr) {
      throw std::runtime_error("cannot create the edit window");
    }
    SetForegroundWindow(edit);
    SetFocus(edit);
    win32::testing::pump_for(std::chrono::milliseconds(100));
    if (GetFocus() != edit) {
      DestroyWindow(edit);
      return nullptr;
    }
    return std::make_unique<Win32FocusedWindow>(edit);
  }
};

}  // namespace

std::unique_ptr<KeyHookEnvironment> make_key_hook_environment() {
  return std::make_unique<Win32KeyHookEnvironment>();
}

}  // namespace tavori::testing::contract

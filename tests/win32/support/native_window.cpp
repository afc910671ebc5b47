#include "tests/win32/support/native_window.h"

namespace tavori::win32::testing {

namespace {

// Long enough for a busy program, short enough that a hung one fails the test.
constexpr UINT reply_timeout_ms = 5000;

LRESULT ask(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, message, wparam, lparam, SMTO_ABORTIFHUNG, reply_timeout_ms, &result);
  return static_cast<LRESULT>(result);
}

}  // namespace

// The program may change the text between the question for its length and
// the reading, and a longer text would come back cut to the old length: a
// reading that fills the room left for one more character is taken again.
std::wstring text_of(HWND hwnd) {
  for (;;) {
    const auto length = static_cast<size_t>(ask(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 2, L'\0');
    const auto copied = static_cast<size_t>(
        ask(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    if (copied <= length) {
      text.resize(copied);
      return text;
    }
  }
}

void set_text_of(HWND hwnd, const std::wstring& text) {
  ask(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring class_of(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

std::vector<HWND> children_of(HWND parent) {
  std::vector<HWND> children;
  // Controls go to the bottom of the z-order as they are created, so walking
  // down from the top child gives creation order.
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

RECT rect_in_parent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

POINT centre_of(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

HWND find_thread_dialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM result) -> BOOL {
        if (class_of(hwnd) == L"#32770" && IsWindowVisible(hwnd)) {
          *reinterpret_cast<HWND*>(result) = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace tavori::win32::testing

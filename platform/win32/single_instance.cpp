#include "platform/win32/single_instance.h"

#include <thread>

namespace tavori::win32 {

namespace {

// "Local\" keeps each signed-in user's session apart: two users on one machine
// each run their own Tavori on their own desktop.
constexpr const wchar_t* mutex_name = L"Local\\Tavori.SingleInstance";

HWND wait_for_window(const wchar_t* window_class, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    if (HWND window = FindWindowW(window_class, nullptr)) {
      return window;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The window's thread handles a message sent to it only when it runs its
// message loop: a copy that is suspended or busy lets the wait run out.
bool answers(HWND window, std::chrono::milliseconds patience) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                             static_cast<UINT>(patience.count()), &result) != 0;
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::take() {
  HANDLE handle = CreateMutexW(nullptr, FALSE, mutex_name);
  const DWORD error = GetLastError();
  if (handle != nullptr && error == ERROR_ALREADY_EXISTS) {
    CloseHandle(handle);
    return nullptr;
  }
  // A copy started as administrator makes a mutex that an ordinary start may
  // not open: that denial says as much as finding it.
  if (handle == nullptr && error == ERROR_ACCESS_DENIED) {
    return nullptr;
  }
  // Any other failure to make the mark must not keep the user from working:
  // this copy runs, unguarded, as it would have without the mark.
  return std::unique_ptr<SingleInstance>(new SingleInstance(handle));
}

SingleInstance::~SingleInstance() {
  if (handle_ != nullptr) {
    CloseHandle(handle_);
  }
}

bool bring_running_instance_forward(const wchar_t* window_class,
                                    std::chrono::milliseconds patience) {
  HWND window = wait_for_window(window_class, patience);
  if (window == nullptr || !answers(window, patience)) {
    return false;
  }
  if (IsIconic(window)) {
    ShowWindow(window, SW_RESTORE);
  }
  // The user has just started this copy, so it may hand the foreground on:
  // Windows lets the process of the latest user action do that.
  SetForegroundWindow(GetLastActivePopup(window));
  return true;
}

}  // namespace tavori::win32

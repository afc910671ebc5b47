#include "platform/win32/single_instance.h"

#include <thread>

#include "platform/win32/click_barrier.h"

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

// A copy started as administrator cannot be replaced by this one, nor can
// it stand in for it: its window's advice to run as administrator can only
// be followed once it is closed.
bool runs_below(std::optional<IntegrityLevel> own, LevelReading first) {
  return own && first.outcome == LevelReading::Outcome::read && first.level < *own;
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

ForwardOutcome bring_running_instance_forward(const wchar_t* window_class,
                                              std::chrono::milliseconds patience,
                                              IntegrityBoundary& boundary) {
  HWND window = wait_for_window(window_class, patience);
  if (window == nullptr) {
    return ForwardOutcome::not_answering;
  }
  // Some messages below WM_USER pass the isolation whatever the levels, so
  // the first copy's level is what tells a copy started as administrator;
  // the message's refusal is the fallback where the level says nothing.
  const std::optional<IntegrityLevel> own = boundary.own_level();
  const LevelReading first = boundary.level_of_window(window);
  if (barrier_between(own, first) != ClickBarrier::none) {
    return ForwardOutcome::refused_as_higher;
  }
  switch (boundary.send_null_message(window, patience)) {
    case MessageFate::refused:
      return ForwardOutcome::refused_as_higher;
    case MessageFate::unanswered:
      return ForwardOutcome::not_answering;
    case MessageFate::answered:
      break;
  }
  if (IsIconic(window)) {
    ShowWindow(window, SW_RESTORE);
  }
  // The user has just started this copy, so it may hand the foreground on:
  // Windows lets the process of the latest user action do that.
  SetForegroundWindow(GetLastActivePopup(window));
  return runs_below(own, first) ? ForwardOutcome::brought_forward_lower
                                : ForwardOutcome::brought_forward;
}

}  // namespace tavori::win32

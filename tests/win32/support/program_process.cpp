#include "tests/win32/support/program_process.h"

#include <cstdint>
#include <stdexcept>
#include <thread>

#include "platform/win32/utf16.h"
#include "tests/win32/support/native_window.h"

namespace tavori::win32::testing {
namespace {

struct WindowSearch {
  DWORD process_id;
  const wchar_t* class_name;
  HWND found;
};

BOOL CALLBACK match_window(HWND hwnd, LPARAM search_address) {
  auto& search = *reinterpret_cast<WindowSearch*>(search_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == search.process_id && IsWindowVisible(hwnd) && class_of(hwnd) == search.class_name) {
    search.found = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::wstring windows_path(const std::string& path) {
  std::wstring converted = to_utf16(path);
  if (converted.starts_with(L"/")) {
    for (wchar_t& c : converted) {
      if (c == L'/') {
        c = L'\\';
      }
    }
    converted = L"Z:" + converted;
  }
  return converted;
}

ProgramProcess::ProgramProcess(const std::string& path, const std::wstring& arguments) {
  std::wstring command_line = L"\"" + windows_path(path) + L"\"";
  if (!arguments.empty()) {
    command_line += L" " + arguments;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    throw std::runtime_error("cannot start " + path + ", error " + std::to_string(GetLastError()));
  }
}

ProgramProcess::~ProgramProcess() {
  if (!wait_for_exit(std::chrono::milliseconds(0))) {
    EnumWindows(
        [](HWND hwnd, LPARAM process_id) -> BOOL {
          DWORD owner = 0;
          GetWindowThreadProcessId(hwnd, &owner);
          if (owner == static_cast<DWORD>(process_id)) {
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
          }
          return TRUE;
        },
        static_cast<LPARAM>(process_.dwProcessId));
    if (!wait_for_exit(std::chrono::seconds(5))) {
      TerminateProcess(process_.hProcess, 1);
      // Gone before the next test starts its copy, which would otherwise
      // find this one still holding the one-copy mark and end at once.
      wait_for_exit(std::chrono::seconds(5));
    }
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

HWND ProgramProcess::wait_for_window(const wchar_t* class_name,
                                     std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    WindowSearch search{process_.dwProcessId, class_name, nullptr};
    EnumWindows(&match_window, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      return search.found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return nullptr;
}

std::optional<DWORD> ProgramProcess::wait_for_exit(std::chrono::milliseconds timeout) const {
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) !=
      WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

std::optional<std::chrono::nanoseconds> ProgramProcess::cpu_time() const {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  if (!GetProcessTimes(process_.hProcess, &created, &exited, &kernel, &user)) {
    return std::nullopt;
  }
  const auto ticks = [](FILETIME time) {  // of 100 ns
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

}  // namespace tavori::win32::testing

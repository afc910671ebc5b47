#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace tavori::win32::testing {

// A program the test starts and, unless it has ended, ends again: first by
// asking its window to close, then for good.
class ProgramProcess {
 public:
  // `path` may be a Unix path, as the build tree gives it under Wine;
  // `arguments` follow it on the command line as they are.
  explicit ProgramProcess(const std::string& path, const std::wstring& arguments = {});
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // The program's visible top-level window of that class, once it is there.
  HWND wait_for_window(const wchar_t* class_name, std::chrono::milliseconds timeout) const;
  // The system's id of the process.
  DWORD id() const { return process_.dwProcessId; }
  // The exit code, if the program ends in time.
  std::optional<DWORD> wait_for_exit(std::chrono::milliseconds timeout) const;
  // The processor time the program's threads have used so far, in kernel and
  // user mode together; nothing if the system does not say.
  std::optional<std::chrono::nanoseconds> cpu_time() const;

 private:
  PROCESS_INFORMATION process_{};
};

// A Unix path as Wine's drive Z: shows it; a Windows path unchanged.
std::wstring windows_path(const std::string& path);

}  // namespace tavori::win32::testing

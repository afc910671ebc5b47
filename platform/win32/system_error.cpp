#include "platform/win32/system_error.h"

#include <windows.h>

#include <stdexcept>

namespace tavori::win32 {

void throw_last_error(const std::string& what) {
  const DWORD code = GetLastError();
  throw std::runtime_error(what + "（Windows 错误 " + std::to_string(code) + "）");
}

}  // namespace tavori::win32

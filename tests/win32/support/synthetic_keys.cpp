#include "tests/win32/support/synthetic_keys.h"

#include <vector>

namespace tavori::win32::testing {
namespace {

INPUT key_event(WORD virtual_key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

}  // namespace

bool tap_key(WORD virtual_key, WORD held) {
  std::vector<INPUT> inputs;
  if (held != 0) {
    inputs.push_back(key_event(held, false));
  }
  inputs.push_back(key_event(virtual_key, false));
  inputs.push_back(key_event(virtual_key, true));
  if (held != 0) {
    inputs.push_back(key_event(held, true));
  }
  const UINT count = static_cast<UINT>(inputs.size());
  return SendInput(count, inputs.data(), sizeof(INPUT)) == count;
}

}  // namespace tavori::win32::testing

#include "platform/shared/callback_guard.h"
#include "platform/shared/stderr_note.h"

#include <cstdio>
#include <string>
#include <exception>

namespace tavori {

void run_guarded(const std::function<void()>& callback) noexcept {
  try {
    callback();
  } catch (const std::exception& error) {
    note_on_stderr(std::string("回调出错：") + error.what());
  } catch (...) {
    note_on_stderr("回调出错：未知错误");
  }
  std::fflush(stderr);
}

}  // namespace tavori

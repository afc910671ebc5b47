#include "platform/shared/callback_guard.h"

#include <cstdio>
#include <exception>

namespace tavori {

void run_guarded(const std::function<void()>& callback) noexcept {
  try {
    callback();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavori: 回调出错：%s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "tavori: 回调出错：未知错误\n");
  }
  std::fflush(stderr);
}

}  // namespace tavori

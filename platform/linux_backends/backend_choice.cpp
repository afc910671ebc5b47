#include "platform/linux_backends/backend_choice.h"

#include <cstdlib>

namespace tavori::linux_backends {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

BackendChoice choose_backend(const Facts& facts) {
  if (!facts.wayland_session) {
    return {};
  }
  if (facts.portals_offered) {
    return {DesktopBackend::portal, {}};
  }
  return {DesktopBackend::x11,
          "注意：桌面未提供所需的门户（远程控制、屏幕共享、全局快捷键）或缺少 qt6-wayland，"
          "Tavori 以 X11 方式运行：只能点击 X11 窗口，热键仅在 X11 窗口有焦点时有效。"};
}

bool is_wayland_session() {
  return !environment("WAYLAND_DISPLAY").empty() || environment("XDG_SESSION_TYPE") == "wayland";
}

}  // namespace tavori::linux_backends

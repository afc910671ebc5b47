#include "platform/qt/display_check.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace tavori::qt {

namespace {

// A display on an unreachable host can keep connect() waiting for minutes.
constexpr std::chrono::seconds connect_timeout{10};

std::runtime_error display_unreachable(const std::string& where) {
  return std::runtime_error("无法连接到 X 显示服务器（" + where + "）。Tavori 需要图形桌面。");
}

bool can_connect(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool connected = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return connected;
}

// Runs the attempt on its own thread so that a hanging connect() cannot hang
// the program; a late attempt finishes on its own and is ignored.
bool can_connect_in_time(const std::string& display) {
  auto attempt = std::make_shared<std::promise<bool>>();
  std::future<bool> connected = attempt->get_future();
  std::thread([attempt, display] { attempt->set_value(can_connect(display)); }).detach();
  return connected.wait_for(connect_timeout) == std::future_status::ready && connected.get();
}

}  // namespace

bool select_x11_platform() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  // A list of plugins to try in order, each with options: "xcb;offscreen:fontengine=x".
  const std::string platforms = chosen == nullptr ? "" : chosen;
  const std::string first = platforms.substr(0, platforms.find(';'));
  const std::string plugin = first.substr(0, first.find(':'));
  // The X11 mouse and key hook reach only X11 windows, so a Wayland window
  // (asked for by desktops that export QT_QPA_PLATFORM=wayland) would be one
  // they cannot serve; Qt also aborts when no compositor answers.
  if (plugin.empty() || plugin.starts_with("wayland")) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }
  return plugin == "xcb";
}

void require_reachable_display() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    throw display_unreachable("未设置 DISPLAY");
  }
  if (!can_connect_in_time(display)) {
    throw display_unreachable(std::string("DISPLAY=") + display);
  }
}

}  // namespace tavori::qt

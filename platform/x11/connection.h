#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string_view>

namespace tavori::x11 {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Opens a connection of its own to the X server that DISPLAY names. Throws
// std::runtime_error for the user when there is none; `unable_to` completes
// that message, e.g. "模拟鼠标操作".
DisplayPtr open_display(std::string_view unable_to);

// Throws std::runtime_error("X 服务器不支持 <extension>，无法<unable_to>。").
[[noreturn]] void throw_missing_extension(std::string_view extension, std::string_view unable_to);

}  // namespace tavori::x11

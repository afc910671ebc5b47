#include "platform/x11/connection.h"

#include <stdexcept>
#include <string>

#include "platform/x11/errors.h"

namespace tavori::x11 {

namespace {

// The mouse and the key hook each use their connection from their own
// threads; Xlib needs to know before the first connection opens.
void prepare_xlib_for_threads() {
  static const bool prepared = XInitThreads() != 0;
  (void)prepared;
}

std::string cannot_connect_message(std::string_view unable_to) {
  const std::string name = XDisplayName(nullptr);
  std::string message = name.empty() ? "未设置 DISPLAY 环境变量，找不到 X 服务器"
                                     : "无法连接到 X 服务器（" + name + "）";
  message += "，无法";
  message += unable_to;
  message += "。";
  return message;
}

}  // namespace

DisplayPtr open_display(std::string_view unable_to) {
  prepare_xlib_for_threads();
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    throw std::runtime_error(cannot_connect_message(unable_to));
  }
  claim_x_error_handlers();
  return display;
}

void throw_missing_extension(std::string_view extension, std::string_view unable_to) {
  std::string message = "X 服务器不支持 ";
  message += extension;
  message += "，无法";
  message += unable_to;
  message += "。";
  throw std::runtime_error(message);
}

}  // namespace tavori::x11

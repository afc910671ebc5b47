#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/layout_pass.h"

namespace tavori::win32 {

// The font Windows uses in message boxes, at one DPI, with the measures the
// layout needs. Widths in characters count the width of '0', as in other
// toolkits that size fields by characters.
class MessageFont {
 public:
  explicit MessageFont(UINT dpi);
  ~MessageFont();
  MessageFont(const MessageFont&) = delete;
  MessageFont& operator=(const MessageFont&) = delete;

  HFONT handle() const { return font_; }
  int zero_width() const { return zero_width_; }
  int line_height() const { return line_height_; }
  // Width of the longest line and height of all lines ('\n' separates lines).
  Size text_size(const std::string& utf8) const;

 private:
  HFONT font_ = nullptr;
  int zero_width_ = 0;
  int line_height_ = 0;
};

}  // namespace tavori::win32

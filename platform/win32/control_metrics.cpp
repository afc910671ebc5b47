#include "platform/win32/control_metrics.h"

#include <algorithm>

#include "platform/win32/dpi.h"

namespace tavori::win32 {
namespace {

// Pixels at 96 DPI, in the spirit of the Windows layout guidelines: a push
// button is 23 px high with text padded on both sides and is never narrower
// than about eleven characters; an edit box keeps its text inside a 2 px
// sunken frame and the font's own margins.
constexpr int button_padding_x = 12;
constexpr int button_padding_y = 5;
constexpr int button_min_width_chars = 11;
constexpr int edit_padding_x = 6;
constexpr int edit_padding_y = 4;
constexpr int group_frame = 6;
constexpr int group_caption_gap = 2;

}  // namespace

int spin_arrows_width(UINT dpi) {
  return system_metric_for_dpi(SM_CXVSCROLL, dpi);
}

Size natural_control_size(const LayoutNode& node, const MessageFont& font, UINT dpi) {
  const std::string& text = node.bound ? node.bound->get() : node.text;
  switch (node.kind) {
    case NodeKind::label: {
      const Size content = font.text_size(text);
      const int width = node.width_chars > 0 ? node.width_chars * font.zero_width() : content.width;
      return {width, content.height};
    }
    case NodeKind::button: {
      const Size content = font.text_size(text);
      const int width = std::max(content.width + 2 * scale_to_dpi(button_padding_x, dpi),
                                 button_min_width_chars * font.zero_width());
      return {width, font.line_height() + 2 * scale_to_dpi(button_padding_y, dpi)};
    }
    case NodeKind::spin_box: {
      const int chars = node.width_chars > 0 ? node.width_chars : 8;
      return {chars * font.zero_width() + 2 * scale_to_dpi(edit_padding_x, dpi) +
                  spin_arrows_width(dpi),
              font.line_height() + 2 * scale_to_dpi(edit_padding_y, dpi)};
    }
    case NodeKind::group_box:
      // The caption alone; the frame's content is laid out by the layout pass.
      return {font.text_size(node.text).width + 2 * scale_to_dpi(group_frame + 4, dpi),
              font.line_height()};
    case NodeKind::stack:
    case NodeKind::row:
    case NodeKind::grid:
      break;
  }
  return {};
}

GroupInsets group_box_insets(const MessageFont& font, UINT dpi) {
  const int frame = scale_to_dpi(group_frame, dpi);
  return {frame, font.line_height() + scale_to_dpi(group_caption_gap, dpi), frame, frame};
}

}  // namespace tavori::win32

#include "platform/win32/window_content.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <charconv>
#include <stdexcept>

#include "platform/shared/callback_guard.h"
#include "platform/shared/frame_time.h"
#include "platform/shared/spacing_fit.h"
#include "platform/shared/spin_step.h"
#include "platform/win32/control_metrics.h"
#include "platform/win32/dpi.h"
#include "platform/win32/system_error.h"
#include "platform/win32/utf16.h"

namespace tavori::win32 {
namespace {

// Control ids count from here in pre-order; low ids are left to IDOK and
// IDCANCEL, which dialog navigation sends on Enter and Esc.
constexpr int first_control_id = 1000;

// Keeps the arrows' own position away from its limits: the text, not the
// control, holds the value, and every press is answered in UDN_DELTAPOS.
constexpr int arrows_range = 10000;

// A class list that names no class: the control draws itself the classic way.
constexpr const wchar_t* no_theme = L" ";

COLORREF parse_colour(const std::string& colour) {
  unsigned rgb = 0;
  const char* digits = colour.data() + 1;
  const char* end = colour.data() + colour.size();
  if (colour.size() != 7 || colour[0] != '#' || std::from_chars(digits, end, rgb, 16).ptr != end) {
    throw std::invalid_argument("颜色应写作 #rrggbb：" + colour);
  }
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::string window_text(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(copied));
  return to_utf8(text);
}

// Of the screen the window is on; 0 or 1 where the display does not say.
int screen_refresh_rate(HWND window) {
  const HDC dc = GetDC(window);
  if (dc == nullptr) {
    return 0;
  }
  const int rate = GetDeviceCaps(dc, VREFRESH);
  ReleaseDC(window, dc);
  return rate;
}

void move_control(HWND hwnd, const Box& box) {
  SetWindowPos(hwnd, nullptr, box.x, box.y, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

std::shared_ptr<WindowContent> WindowContent::create(HWND parent, const LayoutNode& layout,
                                                     Style style) {
  std::shared_ptr<WindowContent> content(new WindowContent(parent, layout, style));
  content->create_controls(content->layout_);
  content->frames_.resize(content->controls_.size());
  content->bind_texts();
  return content;
}

WindowContent::WindowContent(HWND parent, const LayoutNode& layout, Style style)
    : parent_(parent), layout_(layout), style_(style) {}

HWND WindowContent::create_control(const wchar_t* class_name, const std::string& text, DWORD style,
                                   DWORD ex_style, int id) {
  const HWND hwnd =
      CreateWindowExW(ex_style, class_name, to_utf16(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                      0, 0, 0, 0, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                      GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr) {
    throw_last_error("无法创建控件");
  }
  if (!style_.visual_styles) {
    SetWindowTheme(hwnd, no_theme, no_theme);
  }
  return hwnd;
}

void WindowContent::create_controls(const LayoutNode& node) {
  Control control{&node, nullptr, nullptr, std::nullopt};
  const int id = first_control_id + static_cast<int>(controls_.size());
  const std::string& text = node.bound ? node.bound->get() : node.text;
  switch (node.kind) {
    case NodeKind::stack:
    case NodeKind::row:
    case NodeKind::grid:
      break;
    case NodeKind::group_box:
      control.hwnd = create_control(WC_BUTTONW, node.text, BS_GROUPBOX, 0, id);
      break;
    case NodeKind::label:
      control.hwnd = create_control(WC_STATICW, text, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, id);
      if (!node.themed) {
        SetWindowTheme(control.hwnd, no_theme, no_theme);  // a plain label, outside the theme
      }
      if (!node.colour.empty()) {
        control.text_colour = parse_colour(node.colour);
      }
      break;
    case NodeKind::button:
      control.hwnd = create_control(WC_BUTTONW, text, WS_TABSTOP | BS_PUSHBUTTON, 0, id);
      break;
    case NodeKind::spin_box:
      control.hwnd = create_control(WC_EDITW, text, WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL,
                                    WS_EX_CLIENTEDGE, id);
      // No UDS_SETBUDDYINT: the field keeps whatever is typed into it.
      control.arrows =
          create_control(UPDOWN_CLASSW, "", UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_HOTTRACK, 0, 0);
      SendMessageW(control.arrows, UDM_SETRANGE32, static_cast<WPARAM>(-arrows_range),
                   arrows_range);
      SendMessageW(control.arrows, UDM_SETPOS32, 0, 0);
      break;
  }
  controls_.push_back(control);
  for (const LayoutNode& child : node.children) {
    create_controls(child);
  }
}

void WindowContent::bind_texts() {
  const std::weak_ptr<WindowContent> weak = weak_from_this();
  for (size_t index = 0; index < controls_.size(); ++index) {
    const Control& control = controls_[index];
    if (!control.node->bound || control.hwnd == nullptr) {
      continue;
    }
    control.node->bound->observe([weak, index](const std::string& text) {
      const auto content = weak.lock();
      if (content && content->attached_) {
        content->show_bound_text(index, text);
      }
    });
  }
}

// Timer ids are the labels' control ids; the toolkit's own timers go to
// another window.
void WindowContent::show_bound_text(size_t index, const std::string& text) {
  const Control& control = controls_[index];
  LabelFrame& frame = frames_[index];
  if (control.node->kind != NodeKind::label) {
    draw_bound_text(index, text);
    return;
  }
  if (frame.held) {
    frame.held = text;
    return;
  }
  const auto since_drawn = std::chrono::steady_clock::now() - frame.drawn_at;
  if (since_drawn >= frame_) {
    draw_bound_text(index, text);
    return;
  }
  const auto rest = std::chrono::ceil<std::chrono::milliseconds>(frame_ - since_drawn);
  const auto id = static_cast<UINT_PTR>(first_control_id) + index;
  if (SetTimer(parent_, id,
               static_cast<UINT>(std::max<long long>(rest.count(), USER_TIMER_MINIMUM)),
               nullptr) == 0) {
    draw_bound_text(index, text);  // no timer to wait for: as it was before frames
    return;
  }
  frame.held = text;
}

std::optional<LRESULT> WindowContent::on_timer(WPARAM timer_id) {
  const Control* control = control_with_id(static_cast<int>(timer_id));
  if (control == nullptr || control->node->kind != NodeKind::label) {
    return std::nullopt;
  }
  show_held_text(timer_id - first_control_id);
  return 0;
}

void WindowContent::show_held_texts() {
  for (size_t index = 0; index < frames_.size(); ++index) {
    show_held_text(index);
  }
}

void WindowContent::show_held_text(size_t index) {
  LabelFrame& frame = frames_[index];
  if (!frame.held) {
    return;
  }
  KillTimer(parent_, static_cast<UINT_PTR>(first_control_id) + index);
  const std::string text = std::move(*frame.held);
  frame.held.reset();
  draw_bound_text(index, text);
}

void WindowContent::draw_bound_text(size_t index, const std::string& text) {
  const Control& control = controls_[index];
  frames_[index].drawn_at = std::chrono::steady_clock::now();
  if (window_text(control.hwnd) != text) {
    SetWindowTextW(control.hwnd, to_utf16(text).c_str());
  }
  // A label as wide as its text grows and shrinks with it.
  if (control.node->kind == NodeKind::label && control.node->width_chars == 0 &&
      !control.node->stretch) {
    arrange_again();
  }
}

LayoutRules WindowContent::rules_for(const MessageFont& font, UINT dpi) const {
  LayoutRules rules;
  rules.measure_leaf = [&font, dpi](const LayoutNode& node) {
    return natural_control_size(node, font, dpi);
  };
  rules.scale = [dpi](int pixels) { return scale_to_dpi(pixels, dpi); };
  rules.group_box = group_box_insets(font, dpi);
  rules.vertical_spacing_percent = spacing_percent_;
  return rules;
}

Size WindowContent::fit(const MessageFont& font, UINT dpi, Size wanted) {
  LayoutRules rules = rules_for(font, dpi);
  spacing_percent_ = spacing_that_fits(wanted.height, [&](int percent) {
    rules.vertical_spacing_percent = percent;
    return natural_size(layout_, rules).height;
  });
  rules.vertical_spacing_percent = spacing_percent_;
  const Size needed = natural_size(layout_, rules);
  return {std::max(wanted.width, needed.width), std::max(wanted.height, needed.height)};
}

void WindowContent::arrange(const MessageFont& font, UINT dpi, Box client) {
  frame_ = frame_time(screen_refresh_rate(parent_));
  font_ = &font;
  dpi_ = dpi;
  client_ = client;
  const std::vector<Box> boxes = tavori::win32::arrange(layout_, client, rules_for(font, dpi));

  const bool new_font = font.handle() != shown_font_;
  shown_font_ = font.handle();
  for (size_t index = 0; index < controls_.size(); ++index) {
    const Control& control = controls_[index];
    if (control.hwnd == nullptr) {
      continue;
    }
    if (new_font) {
      SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.handle()), TRUE);
    }
    // Only what moved is touched, so a status line that grows does not make
    // the rest of the window flicker.
    if (index >= placed_.size() || !(placed_[index] == boxes[index])) {
      move_control(control.hwnd, boxes[index]);
      if (control.arrows != nullptr) {
        // The arrows take their width from the right of the field again.
        SendMessageW(control.arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(control.hwnd), 0);
      }
    }
  }
  placed_ = boxes;
}

void WindowContent::arrange_again() {
  if (font_ != nullptr) {
    arrange(*font_, dpi_, client_);
  }
}

const WindowContent::Control* WindowContent::control_with_id(int id) const {
  const int index = id - first_control_id;
  if (index < 0 || index >= static_cast<int>(controls_.size())) {
    return nullptr;
  }
  return &controls_[static_cast<size_t>(index)];
}

const WindowContent::Control* WindowContent::control_with_arrows(HWND arrows) const {
  for (const Control& control : controls_) {
    if (control.arrows != nullptr && control.arrows == arrows) {
      return &control;
    }
  }
  return nullptr;
}

std::optional<LRESULT> WindowContent::on_command(WPARAM wparam, LPARAM lparam) {
  const Control* control = control_with_id(LOWORD(wparam));
  if (control == nullptr || control->hwnd != reinterpret_cast<HWND>(lparam)) {
    return std::nullopt;
  }
  const LayoutNode& node = *control->node;
  const WORD code = HIWORD(wparam);
  if (node.kind == NodeKind::button && code == BN_CLICKED && node.action) {
    // A copy: the action may close the window and with it this content.
    const std::function<void()> action = node.action;
    run_guarded(action);
    return 0;
  }
  if (node.kind == NodeKind::spin_box && code == EN_CHANGE && node.bound) {
    const std::shared_ptr<BoundText> bound = node.bound;
    const std::string text = window_text(control->hwnd);
    run_guarded([&bound, &text] { bound->set(text); });
    return 0;
  }
  return std::nullopt;
}

void WindowContent::step_spin(const Control& control, int steps) {
  const std::string stepped =
      stepped_spin_text(window_text(control.hwnd), control.node->range, steps);
  if (control.node->bound) {
    control.node->bound->set(stepped);  // shown in the field by its observer
  } else {
    SetWindowTextW(control.hwnd, to_utf16(stepped).c_str());
  }
}

std::optional<LRESULT> WindowContent::on_notify(const NMHDR& header) {
  if (header.code != UDN_DELTAPOS) {
    return std::nullopt;
  }
  const Control* control = control_with_arrows(header.hwndFrom);
  if (control == nullptr) {
    return std::nullopt;
  }
  const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
  run_guarded([this, control, steps = change.iDelta] { step_spin(*control, steps); });
  return TRUE;  // the arrows keep their own position; the text moved instead
}

std::optional<LRESULT> WindowContent::on_colour_static(HDC dc, HWND hwnd) {
  for (const Control& control : controls_) {
    if (control.hwnd == hwnd && control.text_colour) {
      SetTextColor(dc, *control.text_colour);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  return std::nullopt;
}

}  // namespace tavori::win32

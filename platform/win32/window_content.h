#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/vocabulary/layout.h"
#include "platform/win32/layout_pass.h"
#include "platform/win32/message_font.h"

namespace tavori::win32 {

// The native controls a layout description becomes, children of one window:
// group boxes (BUTTON, BS_GROUPBOX), labels (STATIC), buttons (BUTTON) and
// spin boxes (EDIT with an UPDOWN_CLASS buddy). Keeps bound texts and controls
// in step both ways and runs the buttons' actions. UI thread only.
class WindowContent : public std::enable_shared_from_this<WindowContent> {
 public:
  struct Style {
    bool visual_styles = false;  // the modern look, or the classic one
  };

  static std::shared_ptr<WindowContent> create(HWND parent, const LayoutNode& layout, Style style);
  WindowContent(const WindowContent&) = delete;
  WindowContent& operator=(const WindowContent&) = delete;

  // The client size the content is laid out for: `wanted` when it fits
  // there, with its vertical spacing tightened as far as that takes, and
  // otherwise as large as it needs at its tightest. arrange() keeps the
  // spacing chosen here.
  Size fit(const MessageFont& font, UINT dpi, Size wanted);

  // Sets the font and places every control within the client area.
  void arrange(const MessageFont& font, UINT dpi, Box client);

  // The parent's messages about its controls. Each returns nothing when the
  // message is not about one of them.
  std::optional<LRESULT> on_command(WPARAM wparam, LPARAM lparam);
  std::optional<LRESULT> on_notify(const NMHDR& header);
  std::optional<LRESULT> on_colour_static(HDC dc, HWND control);
  // The parent's timer messages: the end of a bound label's frame.
  std::optional<LRESULT> on_timer(WPARAM timer_id);

  // Draws the texts held for the end of their frames now, for a window that
  // is about to be painted at once.
  void show_held_texts();

  // The window is gone: bound texts that change later touch no control.
  void detach() { attached_ = false; }

 private:
  struct Control {
    const LayoutNode* node = nullptr;
    HWND hwnd = nullptr;    // none for stacks, rows and grids
    HWND arrows = nullptr;  // a spin box's up-down control
    std::optional<COLORREF> text_colour;
  };

  // A bound label draws its text at most once a frame of the screen: a text
  // a frame or more after the last one drawn at once, later ones within the
  // frame held (the latest replacing the one before) and drawn when it ends.
  struct LabelFrame {
    std::chrono::steady_clock::time_point drawn_at{};
    std::optional<std::string> held;
  };

  WindowContent(HWND parent, const LayoutNode& layout, Style style);
  void create_controls(const LayoutNode& node);
  HWND create_control(const wchar_t* class_name, const std::string& text, DWORD style,
                      DWORD ex_style, int id);
  void bind_texts();
  void show_bound_text(size_t index, const std::string& text);
  void draw_bound_text(size_t index, const std::string& text);
  void show_held_text(size_t index);
  LayoutRules rules_for(const MessageFont& font, UINT dpi) const;
  void step_spin(const Control& control, int steps);
  void arrange_again();
  const Control* control_with_id(int id) const;
  const Control* control_with_arrows(HWND arrows) const;

  HWND parent_;
  LayoutNode layout_;
  Style style_;
  std::vector<Control> controls_;   // pre-order, as the layout pass returns boxes
  std::vector<LabelFrame> frames_;  // one for each control
  std::chrono::milliseconds frame_{};
  bool attached_ = true;
  const MessageFont* font_ = nullptr;  // owned by the window; set by arrange()
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  Box client_;
  int spacing_percent_ = 100;   // set by fit()
  HFONT shown_font_ = nullptr;  // the font the controls have
  std::vector<Box> placed_;     // where the controls are, in pre-order
};

}  // namespace tavori::win32

#include "platform/win32/message_font.h"

#include "platform/win32/dpi.h"
#include "platform/win32/system_error.h"
#include "platform/win32/utf16.h"

namespace tavori::win32 {
namespace {

// A screen-compatible DC with the font selected, for measuring only.
class MeasuringDc {
 public:
  explicit MeasuringDc(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
    previous_ = SelectObject(dc_, font);
  }
  ~MeasuringDc() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  MeasuringDc(const MeasuringDc&) = delete;
  MeasuringDc& operator=(const MeasuringDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace

MessageFont::MessageFont(UINT dpi) {
  const NONCLIENTMETRICSW metrics = non_client_metrics_for_dpi(dpi);
  font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  if (font_ == nullptr) {
    throw_last_error("无法创建系统字体");
  }
  const MeasuringDc dc(font_);
  SIZE zero{};
  GetTextExtentPoint32W(dc.get(), L"0", 1, &zero);
  zero_width_ = zero.cx;
  TEXTMETRICW text_metrics{};
  GetTextMetricsW(dc.get(), &text_metrics);
  line_height_ = text_metrics.tmHeight;
}

MessageFont::~MessageFont() {
  DeleteObject(font_);
}

Size MessageFont::text_size(const std::string& utf8) const {
  const std::wstring text = to_utf16(utf8);
  if (text.empty()) {
    return {0, line_height_};
  }
  const MeasuringDc dc(font_);
  RECT bounds{0, 0, 0, 0};
  DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &bounds,
            DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
  return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

}  // namespace tavori::win32

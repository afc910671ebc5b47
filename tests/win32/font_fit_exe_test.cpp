// tavori.exe with the message font of Windows 10/11 and its scalings: every
// control and every line of the hint inside the client area, with a margin.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/dpi.h"
#include "platform/win32/utf16.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/program_process.h"
#include "tests/win32/support/tavori_exe_window.h"

namespace tavori::win32::testing {
namespace {

// Windows 10/11 show the message font at 9 points: Segoe UI, and Microsoft
// YaHei UI on Chinese Windows, whose lines are about 16 px at 96 DPI. Neither is
// in Debian's archive. Noto Sans CJK SC (fonts-noto-cjk) stands in for them:
// a Chinese sans-serif with the same glyph size, its lines a little taller
// still (about 17 px), so a window that holds its text in Noto holds it in
// either of them.
constexpr const wchar_t* stand_in_face = L"Noto Sans CJK SC";
constexpr int message_font_points = 9;

struct Scaling {
  const char* name;
  DWORD dpi;
};

void PrintTo(const Scaling& scaling, std::ostream* out) {
  *out << scaling.name;
}

const Scaling scalings[] = {{"Percent100", 96}, {"Percent125", 120}, {"Percent150", 144}};

constexpr const wchar_t* desktop_key = L"Control Panel\\Desktop";

std::optional<DWORD> read_log_pixels() {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, desktop_key, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &value,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

void write_log_pixels(std::optional<DWORD> dpi) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, desktop_key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot open HKCU\\Control Panel\\Desktop";
    return;
  }
  if (dpi) {
    RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*dpi),
                   sizeof *dpi);
  } else {
    RegDeleteValueW(key, L"LogPixels");
  }
  RegCloseKey(key);
}

NONCLIENTMETRICSW read_metrics() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics;
}

// Into the prefix's registry, where a program started afterwards reads it;
// no change is broadcast to the windows already open.
void write_metrics(NONCLIENTMETRICSW metrics) {
  ASSERT_TRUE(
      SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, SPIF_UPDATEINIFILE));
}

// The prefix's DPI and message font for one test, as they were again after it.
class PrefixDisplay {
 public:
  PrefixDisplay(DWORD dpi, const wchar_t* face, int points)
      : log_pixels_(read_log_pixels()), metrics_(read_metrics()) {
    NONCLIENTMETRICSW metrics = metrics_;
    LOGFONTW& font = metrics.lfMessageFont;
    font = LOGFONTW{};
    font.lfHeight = -MulDiv(points, USER_DEFAULT_SCREEN_DPI, 72);  // stored at 96 DPI
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    write_metrics(metrics);
    write_log_pixels(dpi);
  }
  ~PrefixDisplay() {
    write_log_pixels(log_pixels_);
    write_metrics(metrics_);
  }
  PrefixDisplay(const PrefixDisplay&) = delete;
  PrefixDisplay& operator=(const PrefixDisplay&) = delete;

 private:
  std::optional<DWORD> log_pixels_;
  NONCLIENTMETRICSW metrics_;
};

// The message font tavori.exe draws with at `dpi`, for measuring its texts here.
class FontAtDpi {
 public:
  explicit FontAtDpi(UINT dpi) : dc_(CreateCompatibleDC(nullptr)) {
    const NONCLIENTMETRICSW metrics = non_client_metrics_for_dpi(dpi);
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    previous_ = SelectObject(dc_, font_);
    face_ = metrics.lfMessageFont.lfFaceName;
  }
  ~FontAtDpi() {
    SelectObject(dc_, previous_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  FontAtDpi(const FontAtDpi&) = delete;
  FontAtDpi& operator=(const FontAtDpi&) = delete;

  int line_height() const {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    return metrics.tmHeight;
  }
  int width_of(const std::wstring& line) const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, line.c_str(), static_cast<int>(line.size()), &size);
    return size.cx;
  }
  const std::wstring& face() const { return face_; }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::wstring face_;
};

std::vector<std::wstring> lines_of(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (wchar_t c : text) {
    if (c == L'\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

class FontFitExe : public ::testing::TestWithParam<Scaling> {
 protected:
  void SetUp() override {
    window = tavori.wait_for_window(L"TavoriMainWindow", std::chrono::seconds(30));
    ASSERT_NE(window, nullptr) << "tavori.exe showed no window";
    controls = children_of(window);
    ASSERT_EQ(controls.size(), static_cast<size_t>(control_count));
    GetClientRect(window, &client);
    margin = MulDiv(2, static_cast<int>(GetParam().dpi), USER_DEFAULT_SCREEN_DPI);
  }

  // Declared first: the prefix is set before tavori.exe starts and restored
  // once it has ended.
  PrefixDisplay display{GetParam().dpi, stand_in_face, message_font_points};
  ProgramProcess tavori{TAVORI_EXE_PATH};
  HWND window = nullptr;
  std::vector<HWND> controls;
  RECT client{};
  int margin = 0;
};

// Named: the CTest entries gtest_add_tests makes for a TEST_P look for
// "<instantiation>/<suite>.<test>/<case>", and an unnamed one has no "/" before the suite.
INSTANTIATE_TEST_SUITE_P(MessageFont9Points, FontFitExe, ::testing::ValuesIn(scalings),
                         [](const ::testing::TestParamInfo<Scaling>& scaling) {
                           return std::string(scaling.param.name);
                         });

TEST_P(FontFitExe, EveryControlLiesInsideTheClientArea) {
  // At least the size asked for, at the prefix's DPI: the scaling took hold.
  const int dpi = static_cast<int>(GetParam().dpi);
  EXPECT_GE(client.right, MulDiv(520, dpi, USER_DEFAULT_SCREEN_DPI));
  EXPECT_GE(client.bottom, MulDiv(470, dpi, USER_DEFAULT_SCREEN_DPI));
  for (size_t i = 0; i < controls.size(); ++i) {
    const RECT rect = rect_in_parent(controls[i]);
    SCOPED_TRACE(::testing::Message()
                 << "control " << i << " " << to_utf8(text_of(controls[i])) << " at " << rect.left
                 << "," << rect.top << "-" << rect.right << "," << rect.bottom << " in "
                 << client.right << "x" << client.bottom);
    EXPECT_GE(rect.left, margin);
    EXPECT_GE(rect.top, margin);
    EXPECT_LE(rect.right, client.right - margin);
    EXPECT_LE(rect.bottom, client.bottom - margin);
  }
}

TEST_P(FontFitExe, EveryLineOfTheHintIsInsideItsLabelAndTheClientArea) {
  const FontAtDpi font(GetParam().dpi);
  ASSERT_EQ(font.face(), stand_in_face) << "the prefix's message font did not take";
  const RECT label = rect_in_parent(controls[hint]);
  const std::vector<std::wstring> lines = lines_of(text_of(controls[hint]));
  ASSERT_EQ(lines.size(), 4u);
  int line_bottom = label.top;
  for (const std::wstring& line : lines) {
    SCOPED_TRACE(to_utf8(line));
    line_bottom += font.line_height();
    EXPECT_LE(line_bottom, label.bottom);
    EXPECT_LE(line_bottom, client.bottom - margin);
    EXPECT_LE(label.left + font.width_of(line), std::min<int>(label.right, client.right - margin));
  }
}

}  // namespace
}  // namespace tavori::win32::testing

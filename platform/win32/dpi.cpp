#include "platform/win32/dpi.h"

#include <mutex>

namespace tavori::win32 {
namespace {

// Per-monitor DPI arrived in Windows 10; looking the functions up keeps the
// program starting on older systems, where it runs at the system's DPI.
struct DpiFunctions {
  BOOL(WINAPI* set_process_awareness_context)(DPI_AWARENESS_CONTEXT) = nullptr;
  UINT(WINAPI* dpi_for_window)(HWND) = nullptr;
  int(WINAPI* system_metrics_for_dpi)(int, UINT) = nullptr;
  BOOL(WINAPI* parameters_info_for_dpi)(UINT, UINT, PVOID, UINT, UINT) = nullptr;
  BOOL(WINAPI* adjust_window_rect_for_dpi)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
};

template <typename Function>
void look_up(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const DpiFunctions& dpi_functions() {
  static const DpiFunctions functions = [] {
    DpiFunctions found;
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 != nullptr) {
      look_up(user32, "SetProcessDpiAwarenessContext", found.set_process_awareness_context);
      look_up(user32, "GetDpiForWindow", found.dpi_for_window);
      look_up(user32, "GetSystemMetricsForDpi", found.system_metrics_for_dpi);
      look_up(user32, "SystemParametersInfoForDpi", found.parameters_info_for_dpi);
      look_up(user32, "AdjustWindowRectExForDpi", found.adjust_window_rect_for_dpi);
    }
    return found;
  }();
  return functions;
}

}  // namespace

void adopt_per_monitor_dpi_awareness() {
  static std::once_flag once;
  std::call_once(once, [] {
    const auto& functions = dpi_functions();
    // Fails harmlessly when the manifest has already set the awareness.
    if (functions.set_process_awareness_context != nullptr) {
      functions.set_process_awareness_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    } else {
      SetProcessDPIAware();
    }
  });
}

UINT dpi_of_window(HWND window) {
  const auto& functions = dpi_functions();
  if (functions.dpi_for_window != nullptr && window != nullptr) {
    const UINT dpi = functions.dpi_for_window(window);
    if (dpi != 0) {
      return dpi;
    }
  }
  // Before per-monitor DPI every window had the system's DPI.
  const HDC screen = GetDC(nullptr);
  const int system_dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) {
    ReleaseDC(nullptr, screen);
  }
  return system_dpi > 0 ? static_cast<UINT>(system_dpi) : USER_DEFAULT_SCREEN_DPI;
}

int scale_to_dpi(int pixels_at_96, UINT dpi) {
  return MulDiv(pixels_at_96, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

int system_metric_for_dpi(int index, UINT dpi) {
  const auto& functions = dpi_functions();
  if (functions.system_metrics_for_dpi != nullptr) {
    return functions.system_metrics_for_dpi(index, dpi);
  }
  return GetSystemMetrics(index);
}

NONCLIENTMETRICSW non_client_metrics_for_dpi(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  const auto& functions = dpi_functions();
  if (functions.parameters_info_for_dpi == nullptr ||
      !functions.parameters_info_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                         dpi)) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  }
  return metrics;
}

RECT window_rect_for_client(SIZE client, DWORD style, DWORD ex_style, UINT dpi) {
  RECT rect{0, 0, client.cx, client.cy};
  const auto& functions = dpi_functions();
  if (functions.adjust_window_rect_for_dpi == nullptr ||
      !functions.adjust_window_rect_for_dpi(&rect, style, FALSE, ex_style, dpi)) {
    rect = {0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  return rect;
}

}  // namespace tavori::win32

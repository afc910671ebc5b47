#pragma once

#include <windows.h>

namespace tavori::win32 {

// Positions are physical pixels only when the process is per-monitor DPI aware.
// The manifest already asks for PerMonitorV2; this covers a program started
// without it (the tests). Safe to call any number of times.
void adopt_per_monitor_dpi_awareness();

// The DPI a window is shown at, 96 on systems that predate per-monitor DPI.
UINT dpi_of_window(HWND window);

// Pixels given at 96 DPI, at `dpi`.
int scale_to_dpi(int pixels_at_96, UINT dpi);

// The system's metrics and non-client sizes at a given DPI, falling back to the
// system DPI's values on older Windows.
int system_metric_for_dpi(int index, UINT dpi);
NONCLIENTMETRICSW non_client_metrics_for_dpi(UINT dpi);
RECT window_rect_for_client(SIZE client, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace tavori::win32

#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tavori::win32::testing {

// What the Win32 API reports about a window, for tests to compare. The text
// is asked with WM_GETTEXT, which also reaches controls of other processes.
std::wstring text_of(HWND hwnd);
// Sets a control's text as typing would end up, also in another process.
void set_text_of(HWND hwnd, const std::wstring& text);
std::wstring class_of(HWND hwnd);
// Direct children, in the order they were created.
std::vector<HWND> children_of(HWND parent);
// A child's rectangle in its parent's client coordinates.
RECT rect_in_parent(HWND child);
// The screen point at the middle of a window.
POINT centre_of(HWND hwnd);
// The visible dialog (a message box) this thread shows, or null.
HWND find_thread_dialog();

}  // namespace tavori::win32::testing

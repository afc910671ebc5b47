#pragma once

namespace tavori::win32::testing {

// Whether these tests run under Wine rather than on Windows itself, for the
// few places where Wine behaves differently and the test says so.
bool running_under_wine();

}  // namespace tavori::win32::testing

#pragma once

#include "platform/toolkit.h"

namespace tavori::qt {

// Theme::clam: Qt's Fusion style with its light palette, so the window looks
// the same on every desktop; throws std::runtime_error and leaves the current
// style alone when Fusion is missing. Theme::standard keeps the style that
// the desktop gave the application.
void apply_theme(Theme theme);

}  // namespace tavori::qt

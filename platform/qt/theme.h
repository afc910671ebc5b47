#pragma once

#include <string>

namespace tavori::qt {

// "clam": Qt's Fusion style with its light palette, so the window looks the
// same on every desktop. Any other name throws std::runtime_error and leaves
// the current style alone.
void apply_theme(const std::string& name);

}  // namespace tavori::qt

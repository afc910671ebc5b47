#pragma once

#include <functional>

namespace tavori {

// Draws a whole number uniformly from low to high, both included. Thread-safe.
using RandomDraw = std::function<long long(long long low, long long high)>;
RandomDraw system_random_draw();

}  // namespace tavori

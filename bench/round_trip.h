#pragma once

#include <chrono>
#include <string>

namespace tavori::bench {

// The median time, in µs, of one request the X server at `display` answers on
// a connection of the bench's own, over `count` requests, each made after
// sleeping `pause_before`: what a click that waits for the server costs at the
// least, on a server that is busy (no pause) or one that slept (a pause).
double median_round_trip_us(const std::string& display, int count,
                            std::chrono::milliseconds pause_before);

}  // namespace tavori::bench

#include "bench/round_trip.h"

#include <X11/Xlib.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/summary.h"

namespace tavori::bench {

double median_round_trip_us(const std::string& display_name, int count,
                            std::chrono::milliseconds pause_before) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) {
    throw std::runtime_error("cannot open a display on " + display_name);
  }
  std::vector<double> times_us;
  for (int i = 0; i < count; ++i) {
    if (pause_before.count() > 0) {
      std::this_thread::sleep_for(pause_before);
    }
    const auto begin = std::chrono::steady_clock::now();
    XSync(display, False);
    times_us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
            .count());
  }
  XCloseDisplay(display);
  return summarize(times_us).p50;
}

}  // namespace tavori::bench

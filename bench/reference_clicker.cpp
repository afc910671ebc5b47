// The limit the figures are held against: the least a clicker can do on this
// machine without ever cutting a gap short. Each click is one XTest move,
// press and release and one XSync; each wait is one absolute
// clock_nanosleep, started once the click before has been handled.
//
//   reference_clicker <rounds> <step delay s> <interval s> <x1> <y1> <x2> <y2>
//
// The waits are the program's own: a round waits the step delay and clicks
// (x1, y1), waits the step delay and clicks (x2, y2); between two rounds it
// waits the interval. Exits 0 once the last
// click has been handled, 1 when the display cannot be used, 2 on bad arguments.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct Arguments {
  long rounds = 0;
  double step_s = 0;
  double interval_s = 0;
  int points[4] = {};
};

bool read_arguments(int argc, char** argv, Arguments& arguments) {
  if (argc != 8) {
    return false;
  }
  char* end = nullptr;
  arguments.rounds = std::strtol(argv[1], &end, 10);
  bool ok = *end == '\0' && arguments.rounds > 0;
  arguments.step_s = std::strtod(argv[2], &end);
  ok = ok && *end == '\0' && arguments.step_s >= 0;
  arguments.interval_s = std::strtod(argv[3], &end);
  ok = ok && *end == '\0' && arguments.interval_s >= 0;
  for (int i = 0; i < 4; ++i) {
    arguments.points[i] = static_cast<int>(std::strtol(argv[4 + i], &end, 10));
    ok = ok && *end == '\0';
  }
  return ok;
}

void sleep_for(double seconds) {
  if (seconds <= 0) {
    return;
  }
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  const long long deadline_ns =
      at.tv_sec * 1'000'000'000LL + at.tv_nsec + static_cast<long long>(std::ceil(seconds * 1e9));
  at = {static_cast<time_t>(deadline_ns / 1'000'000'000),
        static_cast<long>(deadline_ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

void click(Display* display, int x, int y) {
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!read_arguments(argc, argv, arguments)) {
    std::fprintf(stderr,
                 "usage: reference_clicker <rounds> <step delay s> <interval s> "
                 "<x1> <y1> <x2> <y2>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "reference_clicker: cannot open display\n");
    return 1;
  }
  // The timer slack the program's own wait uses: a sleep ends when asked.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  const int* points = arguments.points;
  for (long round = 0; round < arguments.rounds; ++round) {
    if (round > 0) {
      sleep_for(arguments.interval_s);
    }
    sleep_for(arguments.step_s);
    click(display, points[0], points[1]);
    sleep_for(arguments.step_s);
    click(display, points[2], points[3]);
  }
  XCloseDisplay(display);
  return 0;
}

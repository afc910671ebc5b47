// The benchmarks' eye on the X server: the click_logger window of the tests,
// with a finer clock beside the server's millisecond stamps, and optionally
// the F8/F9 presses, the repaints of one window and the mapping of new
// top-level windows, all read on one connection in the server's order.
//
//   timed_click_logger <x> <y> <width> <height> [--keys] [--maps] [--damage <window>]
//
// Prints "ready" once its window is mapped, then one flushed line per event:
//   press <button> <x_root> <y_root> <server ms> <monotonic µs>
//   release <button> <x_root> <y_root> <server ms> <monotonic µs>
//   key f8|f9 <server ms> <monotonic µs>       (--keys; every other key is dropped unseen)
//   damage <server ms> <monotonic µs> <x> <y> <width> <height>
//                                              (--damage: that area of the window was drawn into)
//   map <window> <monotonic µs>                (--maps: a top-level window became viewable)
// The monotonic time is CLOCK_MONOTONIC when this program took the event off
// the connection, so two events read the same way can be compared to the
// microsecond, where the server's stamps only resolve milliseconds.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

struct Options {
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  bool keys = false;
  bool maps = false;
  Window damage_target = 0;
};

std::optional<long> read_number(const char* text, int base) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, base);
  if (end == text || *end != '\0') {
    return std::nullopt;
  }
  return value;
}

std::optional<Options> read_options(int argc, char** argv) {
  if (argc < 5) {
    return std::nullopt;
  }
  long area[4];
  for (int i = 0; i < 4; ++i) {
    const std::optional<long> value = read_number(argv[i + 1], 10);
    if (!value) {
      return std::nullopt;
    }
    area[i] = *value;
  }
  if (area[2] <= 0 || area[3] <= 0) {
    return std::nullopt;
  }
  Options options{static_cast<int>(area[0]), static_cast<int>(area[1]),
                  static_cast<unsigned>(area[2]), static_cast<unsigned>(area[3])};
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keys") == 0) {
      options.keys = true;
    } else if (std::strcmp(argv[i], "--maps") == 0) {
      options.maps = true;
    } else if (std::strcmp(argv[i], "--damage") == 0 && i + 1 < argc) {
      const std::optional<long> window = read_number(argv[++i], 0);
      if (!window || *window <= 0) {
        return std::nullopt;
      }
      options.damage_target = static_cast<Window>(*window);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

long long monotonic_us() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

Window open_window(Display* display, const Options& options) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), options.x, options.y, options.width,
                    options.height, 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, "timed_click_logger");
  XMapRaised(display, window);
  return window;
}

// Raw presses reach the root window whatever has the focus, as they reach
// the program's own key hook.
int watch_raw_key_presses(Display* display) {
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event_base, &error_base)) {
    std::fprintf(stderr, "timed_click_logger: no XInput extension\n");
    std::exit(1);
  }
  int major = 2;
  int minor = 1;
  XIQueryVersion(display, &major, &minor);
  unsigned char mask_bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(mask_bits, XI_RawKeyPress);
  XIEventMask mask{XIAllMasterDevices, sizeof mask_bits, mask_bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  return opcode;
}

int watch_damage(Display* display, Window target) {
  int event_base = 0;
  int error_base = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base)) {
    std::fprintf(stderr, "timed_click_logger: no DAMAGE extension\n");
    std::exit(1);
  }
  // Every drawing request is reported, not just the first since the last
  // acknowledgement, so nothing is missed between two reports.
  XDamageCreate(display, target, XDamageReportRawRectangles);
  return event_base;
}

void report_button(const char* kind, const XButtonEvent& event, long long received_us) {
  std::printf("%s %u %d %d %lu %lld\n", kind, event.button, event.x_root, event.y_root, event.time,
              received_us);
  std::fflush(stdout);
}

// Only the two keys a benchmark sends are named; any other key is dropped
// without being looked at further.
void report_key(Display* display, const XIRawEvent& event, long long received_us) {
  if (event.detail < 8 || event.detail > 255) {
    return;
  }
  const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(event.detail), 0, 0);
  const char* name = symbol == XK_F8 ? "f8" : symbol == XK_F9 ? "f9" : nullptr;
  if (name != nullptr) {
    std::printf("key %s %lu %lld\n", name, event.time, received_us);
    std::fflush(stdout);
  }
}

int end_quietly(Display*) {
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = read_options(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: timed_click_logger <x> <y> <width> <height> [--keys] [--maps] "
                 "[--damage <window>]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "timed_click_logger: cannot open display\n");
    return 1;
  }
  XSetIOErrorHandler(end_quietly);
  const int xinput_opcode = options->keys ? watch_raw_key_presses(display) : -1;
  const int damage_base =
      options->damage_target != 0 ? watch_damage(display, options->damage_target) : -1;
  if (options->maps) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  }
  const Window window = open_window(display, *options);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    const long long received_us = monotonic_us();
    if (event.type == MapNotify && event.xmap.event == window) {
      std::puts("ready");
      std::fflush(stdout);
    } else if (event.type == MapNotify && event.xmap.window != window) {
      std::printf("map 0x%lx %lld\n", event.xmap.window, received_us);
      std::fflush(stdout);
    } else if (event.type == ButtonPress) {
      report_button("press", event.xbutton, received_us);
    } else if (event.type == ButtonRelease) {
      report_button("release", event.xbutton, received_us);
    } else if (event.type == damage_base + XDamageNotify) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      std::printf("damage %lu %lld %d %d %u %u\n", damage.timestamp, received_us, damage.area.x,
                  damage.area.y, damage.area.width, damage.area.height);
      std::fflush(stdout);
    } else if (event.type == GenericEvent && event.xcookie.extension == xinput_opcode &&
               XGetEventData(display, &event.xcookie)) {
      if (event.xcookie.evtype == XI_RawKeyPress) {
        report_key(display, *static_cast<const XIRawEvent*>(event.xcookie.data), received_us);
      }
      XFreeEventData(display, &event.xcookie);
    }
  }
}

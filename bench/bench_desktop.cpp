#include "bench/bench_desktop.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "bench/timed_log.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;

Display* open_hand(const std::string& display) {
  Display* hand = XOpenDisplay(display.c_str());
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (hand == nullptr || !XTestQueryExtension(hand, &event_base, &error_base, &major, &minor)) {
    throw std::runtime_error("cannot drive " + display + " through XTest");
  }
  return hand;
}

}  // namespace

BenchDesktop::BenchDesktop() : hand_(open_hand(server_.display())) {}

BenchDesktop::~BenchDesktop() {
  tavori_.reset();  // before its X server goes
  XCloseDisplay(hand_);
}

testing::ChildProcess::Options BenchDesktop::on_display() const {
  testing::ChildProcess::Options options;
  options.environment.emplace_back("DISPLAY", display());
  return options;
}

void BenchDesktop::start_tavori(const std::string& program) {
  // A copy still running would turn the new start away (one Tavori per display).
  tavori_.reset();
  started_at_us_ = monotonic_us();
  tavori_ =
      std::make_unique<testing::ChildProcess>(std::vector<std::string>{program}, on_display());
  testing::ChildProcess search(
      {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tavori"}, on_display());
  const std::optional<std::string> window = search.read_line(10s);
  if (!window) {
    throw std::runtime_error("Tavori's window did not appear");
  }
  window_id_ = *window;
}

void BenchDesktop::xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (testing::run_command(command, 10s, on_display()) != 0) {
    throw std::runtime_error("xdotool " + arguments.front() + " failed");
  }
}

void BenchDesktop::press_key(KeySym key) {
  const KeyCode code = XKeysymToKeycode(hand_, key);
  XTestFakeKeyEvent(hand_, code, True, CurrentTime);
  XTestFakeKeyEvent(hand_, code, False, CurrentTime);
  XSync(hand_, False);
}

void BenchDesktop::move_pointer(Point to) {
  XTestFakeMotionEvent(hand_, DefaultScreen(hand_), to.x, to.y, CurrentTime);
  XSync(hand_, False);
}

void BenchDesktop::record_targets() {
  const std::pair<KeySym, Point> records[] = {{XK_F6, delete_point}, {XK_F7, confirm_point}};
  for (const auto& [key, point] : records) {
    move_pointer(point);
    press_key(key);
    // The press is read on Tavori's hook thread; give it that moment before
    // the pointer moves on.
    std::this_thread::sleep_for(200ms);
  }
}

void BenchDesktop::set_fields(const std::vector<std::pair<Field, std::string>>& values) {
  xdotool({"windowfocus", "--sync", window_id_});
  std::this_thread::sleep_for(200ms);
  int at = -2;  // the focus starts on the first record button
  for (const auto& [field, text] : values) {
    for (; at < static_cast<int>(field); ++at) {
      xdotool({"key", "Tab"});
    }
    xdotool({"key", "ctrl+a"});
    xdotool({"type", text});
  }
}

void BenchDesktop::focus_elsewhere() {
  XSetInputFocus(hand_, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(hand_, False);
}

}  // namespace tavori::bench

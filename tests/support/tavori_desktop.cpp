#include "tests/support/tavori_desktop.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace tavori::testing {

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

TavoriDesktop::TavoriDesktop(const std::vector<std::string>& server_arguments)
    : server_(server_arguments), hand_(open_hand(server_.display())) {}

TavoriDesktop::~TavoriDesktop() {
  // The programs before their X server goes.
  tavori_.reset();
  other_application_.reset();
  if (hand_ != nullptr) {
    XCloseDisplay(hand_);
  }
}

ChildProcess::Options TavoriDesktop::on_display(bool merge_stderr,
                                                std::optional<int> screen) const {
  ChildProcess::Options options;
  options.environment.emplace_back("DISPLAY",
                                   screen ? display() + "." + std::to_string(*screen) : display());
  options.merge_stderr = merge_stderr;
  return options;
}

ClickLogger& TavoriDesktop::show_other_application(const ClickLogger::Watch& watch,
                                                   ClickLogger::Area area) {
  other_application_.reset();
  other_application_ = std::make_unique<ClickLogger>(area, display(), watch);
  return *other_application_;
}

ClickLogger& TavoriDesktop::other_application() {
  if (!other_application_) {
    throw std::logic_error("the other application is not shown");
  }
  return *other_application_;
}

std::unique_ptr<ChildProcess> TavoriDesktop::launch(const std::string& program,
                                                    const Environment& session,
                                                    std::optional<int> screen) const {
  ChildProcess::Options options = on_display(/*merge_stderr=*/true, screen);
  options.environment.insert(options.environment.end(), session.begin(), session.end());
  return std::make_unique<ChildProcess>(std::vector<std::string>{program}, options);
}

std::optional<std::string> TavoriDesktop::wait_for_tavori_window() const {
  // The main window's title is the name, two spaces and the publisher's page;
  // a message box is titled with the name alone.
  return wait_for_window("^Tavori  ");
}

std::optional<std::string> TavoriDesktop::wait_for_window(const std::string& name) const {
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < give_up) {
    ChildProcess search({"xdotool", "search", "--sync", "--onlyvisible", "--name", name},
                        on_display());
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    if (std::optional<std::string> window = search.read_line(std::max(left, 1ms))) {
      return window;
    }
    // xdotool ends with an X error when a window goes while it walks the
    // tree, as when other copies of the program end at that moment: ask again.
    if (!search.wait(100ms)) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void TavoriDesktop::start_tavori(const std::string& program, const Environment& session) {
  // A copy still running would turn the new start away (one Tavori per display).
  tavori_.reset();
  started_at_us_ = monotonic_us();
  tavori_ = launch(program, session);
  focused_field_ = -2;
  const std::optional<std::string> window = wait_for_tavori_window();
  if (!window) {
    throw std::runtime_error("Tavori's window did not appear");
  }
  window_id_ = *window;
}

ChildProcess& TavoriDesktop::tavori() {
  if (!tavori_) {
    throw std::logic_error("Tavori is not started");
  }
  return *tavori_;
}

void TavoriDesktop::xdotool(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (run_command(command, 10s, on_display()) != 0) {
    throw std::runtime_error("xdotool " + arguments.front() + " failed");
  }
}

void TavoriDesktop::press_key(KeySym key) {
  const KeyCode code = XKeysymToKeycode(hand_, key);
  XTestFakeKeyEvent(hand_, code, True, CurrentTime);
  XTestFakeKeyEvent(hand_, code, False, CurrentTime);
  XSync(hand_, False);
}

void TavoriDesktop::move_pointer(Point to) {
  XTestFakeMotionEvent(hand_, DefaultScreen(hand_), to.x, to.y, CurrentTime);
  XSync(hand_, False);
}

void TavoriDesktop::record(KeySym key, Point at) {
  move_pointer(at);
  press_key(key);
  // The press is read on Tavori's hook thread; give it that moment before
  // the pointer moves on.
  std::this_thread::sleep_for(200ms);
}

void TavoriDesktop::record_targets() {
  record(XK_F6, delete_point);
  record(XK_F7, confirm_point);
}

void TavoriDesktop::set_fields(const std::vector<std::pair<Field, std::string>>& values) {
  xdotool({"windowfocus", "--sync", window_id_});
  std::this_thread::sleep_for(200ms);
  // The window gives the focus back to the widget that last held it.
  for (const auto& [field, text] : values) {
    for (; focused_field_ < static_cast<int>(field); ++focused_field_) {
      xdotool({"key", "Tab"});
    }
    for (; focused_field_ > static_cast<int>(field); --focused_field_) {
      xdotool({"key", "shift+Tab"});
    }
    xdotool({"key", "ctrl+a", "BackSpace"});
    if (!text.empty()) {
      xdotool({"type", text});
    }
  }
  // A hotkey reaches Tavori on a connection of its own and may overtake the
  // typing its window has not read yet: a run would start from the fields as
  // they were before (or half typed, and refuse to start).
  if (!wait_until_tavori_took_its_events()) {
    throw std::runtime_error("Tavori's window did not answer a ping in 5 s");
  }
}

// The window manager's ping (_NET_WM_PING), which Qt's windows answer on the
// UI thread in the order of their events: its answer comes after every event
// the server sent the window before it. The answer goes to the root window.
bool TavoriDesktop::wait_until_tavori_took_its_events() {
  const Window window = std::stoul(window_id_);
  const Window root = DefaultRootWindow(hand_);
  const Atom protocols = XInternAtom(hand_, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(hand_, "_NET_WM_PING", False);
  const long serial = ++pings_sent_;
  XSelectInput(hand_, root, StructureNotifyMask);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = serial;
  event.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(hand_, window, False, NoEventMask, &event);
  XSync(hand_, False);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    while (!answered && XPending(hand_) > 0) {
      XNextEvent(hand_, &event);
      answered = event.type == ClientMessage && event.xclient.message_type == protocols &&
                 event.xclient.data.l[0] == static_cast<long>(ping) &&
                 event.xclient.data.l[1] == serial;
    }
    if (!answered) {
      std::this_thread::sleep_for(1ms);
    }
  }
  XSelectInput(hand_, root, NoEventMask);
  XSync(hand_, False);
  return answered;
}

void TavoriDesktop::focus_elsewhere() {
  XSetInputFocus(hand_, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(hand_, False);
}

void TavoriDesktop::kill_server() {
  server_.kill_now();
  // Closing a connection whose server is gone would end this process
  // through Xlib's I/O error handler; it is left open instead.
  hand_ = nullptr;
}

}  // namespace tavori::testing

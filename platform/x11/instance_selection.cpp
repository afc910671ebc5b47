#include "platform/x11/instance_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <optional>
#include <string>

#include "platform/x11/connection.h"
#include "platform/x11/errors.h"
#include "platform/x11/window_activation.h"
#include "platform/x11/window_property.h"

namespace tavori::x11 {

namespace {

constexpr std::string_view unable_to = "确认 Tavori 是否已在运行";

using Clock = std::chrono::steady_clock;

Atom selection_atom(Display* display) {
  const std::string name = "_TAVORI_S" + std::to_string(DefaultScreen(display));
  return XInternAtom(display, name.c_str(), False);
}

// Where the holder keeps the id of its main window.
Atom main_window_atom(Display* display) {
  return XInternAtom(display, "_TAVORI_MAIN_WINDOW", False);
}

// Never mapped: it only owns the selection and carries the main window's id.
::Window create_hidden_window(Display* display) {
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  return XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                       InputOnly, CopyFromParent, CWEventMask, &attributes);
}

// The server's time now, taken from the notice of an empty property change
// on our own window: selections and focus want a real time, not CurrentTime.
Time server_time(Display* display, ::Window own_window) {
  const Atom stamp = XInternAtom(display, "_TAVORI_TIME_STAMP", False);
  XChangeProperty(display, own_window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent notice;
  XWindowEvent(display, own_window, PropertyChangeMask, &notice);
  return notice.xproperty.time;
}

std::optional<::Window> announced_window(Display* display, ::Window holder) {
  return window_property(display, holder, main_window_atom(display));
}

// Waits for any event until `deadline`; false when none came in time.
bool wait_for_event(Display* display, Clock::time_point deadline) {
  while (XPending(display) == 0) {
    const auto now = Clock::now();
    if (now >= deadline) {
      return false;
    }
    // Rounded up: poll() must not wake just before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  return true;
}

// A holder that has just taken the selection announces its window once the
// window exists; the property's change wakes us.
std::optional<::Window> wait_for_announced_window(Display* display, ::Window holder,
                                                  std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  XSelectInput(display, holder, PropertyChangeMask);
  while (true) {
    if (auto window = announced_window(display, holder)) {
      return window;
    }
    if (!wait_for_event(display, deadline)) {
      return std::nullopt;
    }
    XEvent event;
    XNextEvent(display, &event);
  }
}

}  // namespace

struct InstanceSelection::Holder {
  DisplayPtr display;
  ::Window owner;
};

std::unique_ptr<InstanceSelection> InstanceSelection::take() {
  DisplayPtr display = open_display(unable_to);
  Display* x = display.get();
  const Atom selection = selection_atom(x);
  const ::Window owner = create_hidden_window(x);
  const Time now = server_time(x, owner);
  XSelectInput(x, owner, NoEventMask);  // nothing reads this connection from now on
  // Look and take with every other client held off, so that of two copies
  // started together only one finds the selection free.
  XGrabServer(x);
  const bool free = XGetSelectionOwner(x, selection) == None;
  if (free) {
    XSetSelectionOwner(x, selection, owner, now);
  }
  const bool taken = free && XGetSelectionOwner(x, selection) == owner;
  XUngrabServer(x);
  XSync(x, False);
  if (!taken) {
    return nullptr;
  }
  return std::unique_ptr<InstanceSelection>(
      new InstanceSelection(std::make_unique<Holder>(Holder{std::move(display), owner})));
}

InstanceSelection::InstanceSelection(std::unique_ptr<Holder> holder) : holder_(std::move(holder)) {}

InstanceSelection::~InstanceSelection() = default;

void InstanceSelection::announce_window(unsigned long window) {
  Display* x = holder_->display.get();
  const long id = static_cast<long>(window);  // Xlib takes format 32 as longs
  XChangeProperty(x, holder_->owner, main_window_atom(x), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&id), 1);
  XFlush(x);
}

bool bring_running_instance_forward(std::chrono::milliseconds patience) {
  DisplayPtr display = open_display(unable_to);
  Display* x = display.get();
  XErrorTrap trap(x);  // the running copy may end while we look
  const ::Window holder = XGetSelectionOwner(x, selection_atom(x));
  if (holder == None) {
    return false;
  }
  const auto window = wait_for_announced_window(x, holder, patience);
  if (!window) {
    return false;
  }
  activate_window(x, *window, server_time(x, create_hidden_window(x)));
  XSync(x, False);
  return trap.first_error() == 0;
}

}  // namespace tavori::x11

#include "platform/x11/single_instance.h"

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
  return XInternAtom(display, "_TAVORI_INSTANCE", False);
}

// The conversion a later start asks for: the holder answers it with its main
// window, which proves that it is alive.
Atom answer_target_atom(Display* display) {
  return XInternAtom(display, "_TAVORI_ANSWER", False);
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

// Replies to a later start's conversion request: for the answer this program
// asks for, the main window (none yet on a holder still starting, or on a Qt
// platform other than X11); a refusal for any other target.
void answer(Display* display, const XSelectionRequestEvent& request,
            std::optional<::Window> main_window) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  ErrorTrap trap(display);  // the requestor may already be gone
  if (request.target == answer_target_atom(display) && request.property != None) {
    const long id = main_window ? static_cast<long>(*main_window) : 0;
    XChangeProperty(display, request.requestor, request.property, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), main_window ? 1 : 0);
    reply.xselection.property = request.property;
  }
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XSync(display, False);
}

// A holder that is stopped or hung still owns the selection and its window
// still exists, but it answers nothing: that tells it apart from one that will
// come forward and respond.
bool holder_answers(Display* display, ::Window own_window, Time now,
                    std::chrono::milliseconds patience) {
  const Atom answer = answer_target_atom(display);
  XConvertSelection(display, selection_atom(display), answer, answer, own_window, now);
  const auto deadline = Clock::now() + patience;
  while (wait_for_event(display, deadline)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionNotify && event.xselection.requestor == own_window) {
      return event.xselection.property != None;
    }
  }
  return false;
}

}  // namespace

struct SingleInstance::Holder {
  DisplayPtr display;
  ::Window owner;
  std::optional<::Window> main_window;
};

std::unique_ptr<SingleInstance> SingleInstance::take() {
  DisplayPtr display = open_display(unable_to);
  Display* x = display.get();
  const Atom selection = selection_atom(x);
  const ::Window owner = create_hidden_window(x);
  const Time now = server_time(x, owner);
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
  return std::unique_ptr<SingleInstance>(
      new SingleInstance(std::make_unique<Holder>(Holder{std::move(display), owner, {}})));
}

SingleInstance::SingleInstance(std::unique_ptr<Holder> holder) : holder_(std::move(holder)) {}

SingleInstance::~SingleInstance() = default;

void SingleInstance::announce_window(unsigned long window) {
  Display* x = holder_->display.get();
  holder_->main_window = window;
  const long id = static_cast<long>(window);  // Xlib takes format 32 as longs
  XChangeProperty(x, holder_->owner, main_window_atom(x), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&id), 1);
  XFlush(x);
}

int SingleInstance::connection_number() const {
  return ConnectionNumber(holder_->display.get());
}

void SingleInstance::serve() {
  Display* x = holder_->display.get();
  // On a connection the server has closed, Xlib's lost-connection handler
  // ends the process here.
  while (XPending(x) > 0) {
    XEvent event;
    XNextEvent(x, &event);
    if (event.type == SelectionRequest) {
      answer(x, event.xselectionrequest, holder_->main_window);
    } else if (event.type == SelectionClear) {
      XSetSelectionOwner(x, selection_atom(x), holder_->owner, server_time(x, holder_->owner));
      XFlush(x);
    }
  }
}

ForwardOutcome bring_running_instance_forward(std::chrono::milliseconds patience) {
  DisplayPtr display = open_display(unable_to);
  Display* x = display.get();
  ErrorTrap trap(x);  // the running copy may end while we look
  const Atom selection = selection_atom(x);
  const ::Window holder = XGetSelectionOwner(x, selection);
  if (holder == None) {
    return ForwardOutcome::nobody_holds;
  }
  const auto window = wait_for_announced_window(x, holder, patience);
  const ::Window own_window = create_hidden_window(x);
  const Time now = server_time(x, own_window);
  if (!holder_answers(x, own_window, now, patience)) {
    XSync(x, False);
    return XGetSelectionOwner(x, selection) == None ? ForwardOutcome::nobody_holds
                                                    : ForwardOutcome::not_answering;
  }
  if (!window) {
    // Alive, with a window no X client can raise (another Qt platform).
    return ForwardOutcome::brought_forward;
  }
  activate_window(x, *window, now);
  XSync(x, False);
  return trap.first_error() == 0 ? ForwardOutcome::brought_forward : ForwardOutcome::nobody_holds;
}

}  // namespace tavori::x11

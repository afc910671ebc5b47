#pragma once

#include <chrono>
#include <memory>

namespace tavori::x11 {

// The place of the one running Tavori on an X display: the selection
// "_TAVORI_INSTANCE", held the way window managers hold theirs, by a small
// unmapped window on a connection of its own. One per display, not per
// screen: the screens of a display share its pointer and keyboard, so two
// copies on two screens would both act on every hotkey and click twice. The
// X server frees the selection when that connection closes, so a copy that
// ends or crashes makes room for the next.
// No Xlib in this header: the Qt toolkit includes it.
class SingleInstance {
 public:
  // Takes the selection of DISPLAY, or returns nothing when another client
  // holds it. Of copies started at the same moment exactly one gets it.
  // Throws std::runtime_error when there is no X server.
  static std::unique_ptr<SingleInstance> take();

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Tells later starts which top-level window to bring to the front.
  void announce_window(unsigned long window);

  // The connection the selection is held on: the event loop calls serve()
  // whenever it has something to read.
  int connection_number() const;
  // Answers later starts that ask whether this copy is alive, and takes the
  // selection back from a client that took it over. When the X server has
  // closed the connection (a client killed it, as xkill does) the process
  // ends through the program's X error handlers: without the selection this
  // copy could no longer keep a second one from clicking beside it.
  void serve();

 private:
  struct Holder;
  explicit SingleInstance(std::unique_ptr<Holder> holder);

  std::unique_ptr<Holder> holder_;
};

enum class ForwardOutcome {
  brought_forward,  // the holder answered and its window is in front
  not_answering,    // the holder is there but stopped or hung
  nobody_holds,     // the selection is free (its holder just ended)
};

// Asks the selection's holder to answer and brings the window it announced
// to the front: through the window manager when one runs, else by mapping
// and raising it and giving it the keyboard. A holder still starting up is
// given `patience` to announce its window, and then `patience` to answer.
ForwardOutcome bring_running_instance_forward(std::chrono::milliseconds patience);

}  // namespace tavori::x11

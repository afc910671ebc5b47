#pragma once

#include <windows.h>

#include <chrono>
#include <memory>

#include "platform/win32/integrity_boundary.h"

namespace tavori::win32 {

// The mark of the running Tavori in this desktop session: a named mutex in the
// session's own namespace, held until the process ends. Windows drops it with
// the process, however that ends, which frees the place for the next start.
class SingleInstance {
 public:
  // Nothing when another copy of Tavori in this session holds the mark.
  static std::unique_ptr<SingleInstance> take();

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  explicit SingleInstance(HANDLE handle) : handle_(handle) {}

  HANDLE handle_;  // null when the mark could not be made (see take())
};

// What came of calling on the running copy.
enum class ForwardOutcome {
  brought_forward,        // its window is in front now
  not_answering,          // it did not answer (suspended, hung, no window yet)
  refused_as_higher,      // Windows refused our message: it runs as administrator
  brought_forward_lower,  // in front now, but this copy runs at a higher level than it
};

// Brings the running copy's window, the first of `window_class`, to the
// front, restored if minimised, or its open dialog if it shows one. A copy
// still starting up is given `patience` to create its window, and then
// `patience` to answer a message: one that is suspended or hung does not, and
// nothing is brought forward. `boundary` tells the two copies' levels and
// whether Windows refused the message.
ForwardOutcome bring_running_instance_forward(const wchar_t* window_class,
                                              std::chrono::milliseconds patience,
                                              IntegrityBoundary& boundary);

}  // namespace tavori::win32

#include "platform/thread_priority.h"

#include <windows.h>

namespace tavori {

// The highest priority of the program's own class: ahead of ordinary threads
// of ordinary programs, yet no time-critical or realtime level, so Windows
// still lifts any thread this one keeps waiting (its balance set manager
// does, every few seconds) and nothing on the desktop can starve.
void run_this_thread_ahead_of_ordinary_work() noexcept {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
}

}  // namespace tavori

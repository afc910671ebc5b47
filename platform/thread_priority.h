#pragma once

namespace tavori {

// Asks the system to run the calling thread ahead of ordinary work, so that
// with other programs busy on every CPU it is still woken when its wait ends,
// where the system grants that to an ordinary program; otherwise the thread
// goes on as it was. Only ever within limits that keep a thread that stopped
// sleeping from holding a CPU from the rest of the desktop. Never throws.
void run_this_thread_ahead_of_ordinary_work() noexcept;

}  // namespace tavori

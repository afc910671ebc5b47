#pragma once

#include <memory>

#include "platform/toolkit.h"

namespace tavori::testing::contract {

// What the poster suite needs from the toolkit a backend runs on, beyond
// platform/toolkit.h. Each test makes a fresh one before it makes the
// toolkit; the backend's test program defines make_poster_environment().
class PosterEnvironment {
 public:
  virtual ~PosterEnvironment() = default;

  // The backend's toolkit on this desktop, which keeps argc/argv for its life.
  virtual std::unique_ptr<Toolkit> make_toolkit(int& argc, char** argv) = 0;

  // Outside Toolkit::run(), handles what the UI thread has waiting, for long
  // enough that a posted call still queued would run. Also after the toolkit
  // has gone.
  virtual void handle_pending_events() = 0;

  // On the UI thread: closes the modal dialog open now, as its OK button
  // would. False when none is open (yet).
  virtual bool close_modal_dialog() = 0;
};

std::unique_ptr<PosterEnvironment> make_poster_environment();

}  // namespace tavori::testing::contract

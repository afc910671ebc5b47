#pragma once

#include <memory>

#include "platform/portal/state.h"

namespace tavori::portal::testing {

// The portal session the desktop granted this test program, once, before its
// first test: every mouse under test is made on it, as the program makes its
// one mouse on the session it opens at start.
std::shared_ptr<State> granted_state();

}  // namespace tavori::portal::testing

#pragma once

#include <atomic>
#include <memory>

#include "app/random_draw.h"
#include "app/settings.h"
#include "platform/mouse.h"
#include "platform/precise_wait.h"
#include "platform/toolkit.h"

namespace tavori {

// Everything a round and a run's worker touch. Held by shared ownership so
// that closing the window never frees it under a worker that is still waiting.
struct RunShared {
  SettingsStore store;
  // The worker's "keep going"; see RunPhase for how it relates to the phase.
  std::atomic<bool> running{false};
  std::shared_ptr<Mouse> mouse;
  std::shared_ptr<PreciseWait> wait;
  std::shared_ptr<Poster> poster;
  RandomDraw draw;
};

}  // namespace tavori

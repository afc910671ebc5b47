#pragma once

#include "app/tavori_app.h"

namespace tavori {

// The round itself, on nothing but what a worker shares, so the test round on
// the UI thread and a run's worker perform the very same steps.
ScreenPos with_jitter(ScreenPos pos, long long jitter, const RandomDraw& draw);
void move_and_click(RunShared& shared, ScreenPos target, double delay_before);
void do_one_round(RunShared& shared);

}  // namespace tavori

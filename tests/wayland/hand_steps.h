#pragma once

#include <string>

namespace tavori::testing::contract {

// The value of an environment variable the test program needs (a helper's
// path). Throws std::runtime_error when it is not set.
std::string environment_path(const char* name);

// The user's hand for the whole program: desktop_hand.py ($DESKTOP_HAND) in
// its serve mode, one session of mutter's input API driven a step a line
// ("move:X,Y", "key:CODE+CODE", …, as the script's help says). Returns once
// the hand has done the step; throws std::runtime_error when it cannot.
// From one thread at a time.
void play_hand_step(const std::string& step);

}  // namespace tavori::testing::contract

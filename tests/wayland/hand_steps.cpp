#include "tests/wayland/hand_steps.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace tavori::testing::contract {
namespace {

using namespace std::chrono_literals;

class Hand {
 public:
  Hand()
      : process_({"python3", environment_path("DESKTOP_HAND"), "serve"},
                 ChildOptions{.environment = {}, .merge_stderr = false, .takes_input = true}) {}

  void play(const std::string& step) {
    if (!process_.write_line(step)) {
      throw std::runtime_error("the hand has gone (" + step + ")");
    }
    // A step the hand cannot do ends it, with its reason on its standard error.
    // The first step waits for the hand's session and screen cast to start too.
    const std::optional<std::string> done = process_.read_line(30s);
    if (!done || !done->starts_with(step + " ")) {
      throw std::runtime_error("the hand did not do " + step + (done ? ": " + *done : ""));
    }
  }

 private:
  ChildProcess process_;
};

}  // namespace

std::string environment_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) + " is not set");
  }
  return value;
}

void play_hand_step(const std::string& step) {
  static Hand the_hand;
  the_hand.play(step);
}

}  // namespace tavori::testing::contract

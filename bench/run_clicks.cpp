#include "bench/run_clicks.h"

#include <stdexcept>
#include <string>

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;

Point expected_point(std::size_t press_index) {
  return press_index % 2 == 0 ? BenchDesktop::delete_point : BenchDesktop::confirm_point;
}

void check_order(const std::vector<testing::ButtonEvent>& buttons, int rounds) {
  std::size_t presses = 0;
  std::size_t releases = 0;
  for (const testing::ButtonEvent& event : buttons) {
    const Point at{event.x, event.y};
    const std::size_t index = event.press ? presses++ : releases++;
    if (event.button != 1 || at != expected_point(index)) {
      throw std::runtime_error("click " + std::to_string(index + 1) + " was button " +
                               std::to_string(event.button) + " at " + std::to_string(at.x) + "," +
                               std::to_string(at.y));
    }
  }
  const auto expected = static_cast<std::size_t>(2 * rounds);
  if (presses != expected || releases != expected) {
    throw std::runtime_error(std::to_string(presses) + " presses and " + std::to_string(releases) +
                             " releases where " + std::to_string(expected) + " of each were due");
  }
}

}  // namespace

double seconds_of(const std::string& text) {
  return std::stod(text);
}

void prepare_run(BenchDesktop& desktop, const RunSettings& settings) {
  desktop.record_targets();
  desktop.set_fields({{Field::loop_count, std::to_string(settings.rounds)},
                      {Field::step_delay, settings.step_delay},
                      {Field::loop_delay, settings.interval},
                      {Field::countdown, "0"}});
  desktop.focus_elsewhere();
}

std::vector<TimedEvent> checked_run_events(TimedClickLogger& logger, int rounds,
                                           std::chrono::milliseconds quiet) {
  std::vector<TimedEvent> events = logger.until_presses(2 * rounds, quiet);
  // The last release, and any click that should not have come.
  while (std::optional<TimedEvent> late = logger.next(500ms)) {
    events.push_back(*late);
  }
  std::vector<testing::ButtonEvent> buttons;
  for (const TimedEvent& event : events) {
    if (event.kind == TimedEvent::Kind::press || event.kind == TimedEvent::Kind::release) {
      buttons.push_back(event.button);
    }
  }
  check_order(buttons, rounds);
  return events;
}

std::vector<TimedEvent> only(const std::vector<TimedEvent>& events, TimedEvent::Kind kind) {
  std::vector<TimedEvent> chosen;
  for (const TimedEvent& event : events) {
    if (event.kind == kind) {
      chosen.push_back(event);
    }
  }
  return chosen;
}

void check_clicks(const std::vector<testing::ButtonEvent>& events, int rounds) {
  check_order(events, rounds);
}

}  // namespace tavori::bench

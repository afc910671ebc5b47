#include "bench/run_clicks.h"

#include <stdexcept>
#include <string>

#include "bench/process_usage.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;

Point expected_point(std::size_t press_index) {
  return press_index % 2 == 0 ? TavoriDesktop::delete_point : TavoriDesktop::confirm_point;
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

std::vector<std::string> reference_clicker_command(const RunSettings& settings) {
  const Point first = TavoriDesktop::delete_point;
  const Point second = TavoriDesktop::confirm_point;
  return {REFERENCE_CLICKER_PATH,   std::to_string(settings.rounds), settings.step_delay,
          settings.interval,        std::to_string(first.x),         std::to_string(first.y),
          std::to_string(second.x), std::to_string(second.y)};
}

void prepare_run(TavoriDesktop& desktop, const RunSettings& settings) {
  desktop.record_targets();
  desktop.set_fields({{Field::loop_count, std::to_string(settings.rounds)},
                      {Field::step_delay, settings.step_delay},
                      {Field::loop_delay, settings.interval},
                      {Field::countdown, "0"}});
  desktop.focus_elsewhere();
}

std::vector<LoggedEvent> checked_run_events(ClickLogger& logger, int rounds,
                                            std::chrono::milliseconds quiet) {
  std::vector<LoggedEvent> events = logger.until_presses(2 * rounds, quiet);
  // The last release, and any click that should not have come.
  while (std::optional<LoggedEvent> late = logger.next(500ms)) {
    events.push_back(*late);
  }
  check_order(buttons_of(events), rounds);
  return events;
}

std::vector<LoggedEvent> only(const std::vector<LoggedEvent>& events, LoggedEvent::Kind kind) {
  std::vector<LoggedEvent> chosen;
  for (const LoggedEvent& event : events) {
    if (event.kind == kind) {
      chosen.push_back(event);
    }
  }
  return chosen;
}

std::vector<ButtonEvent> buttons_of(const std::vector<LoggedEvent>& events) {
  std::vector<ButtonEvent> buttons;
  for (const LoggedEvent& event : events) {
    if (event.kind == LoggedEvent::Kind::press || event.kind == LoggedEvent::Kind::release) {
      buttons.push_back(event.button);
    }
  }
  return buttons;
}

std::vector<LoggedEvent> run_peer(const std::vector<std::string>& command,
                                  const RunSettings& settings, std::chrono::milliseconds quiet,
                                  double* cpu_ms) {
  TavoriDesktop desktop;
  ClickLogger& logger = desktop.show_other_application();
  const double children_cpu_before = waited_children_cpu_ms();
  testing::ChildProcess clicker(command, desktop.on_display());
  std::vector<LoggedEvent> events = checked_run_events(logger, settings.rounds, quiet);
  if (clicker.wait(10s) != 0) {
    throw std::runtime_error(command.front() + " did not finish cleanly");
  }
  if (cpu_ms != nullptr) {
    *cpu_ms = waited_children_cpu_ms() - children_cpu_before;
  }
  return events;
}

}  // namespace tavori::bench

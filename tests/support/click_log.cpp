#include "tests/support/click_log.h"

#include <time.h>

#include <sstream>
#include <stdexcept>

namespace tavori::testing {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> logger_command(ClickLogger::Area area, const ClickLogger::Watch& watch) {
  std::vector<std::string> command = {click_logger_path(), std::to_string(area.x),
                                      std::to_string(area.y), std::to_string(area.width),
                                      std::to_string(area.height)};
  if (watch.keys) {
    command.push_back("--keys");
  }
  if (watch.maps) {
    command.push_back("--maps");
  }
  if (!watch.damage_window.empty()) {
    command.push_back("--damage");
    command.push_back(watch.damage_window);
  }
  return command;
}

ChildProcess::Options on_display(const std::string& display) {
  ChildProcess::Options options;
  if (!display.empty()) {
    options.environment.emplace_back("DISPLAY", display);
  }
  return options;
}

}  // namespace

std::optional<ButtonEvent> parse_button_event(const std::string& line) {
  std::istringstream fields(line);
  std::string kind;
  ButtonEvent event;
  if (!(fields >> kind >> event.button >> event.x >> event.y >> event.server_time_ms >>
        event.received_us) ||
      (kind != "press" && kind != "release")) {
    return std::nullopt;
  }
  event.press = kind == "press";
  return event;
}

std::optional<LoggedEvent> parse_logged_event(const std::string& line) {
  LoggedEvent event;
  if (const std::optional<ButtonEvent> button = parse_button_event(line)) {
    event.kind = button->press ? LoggedEvent::Kind::press : LoggedEvent::Kind::release;
    event.button = *button;
    event.server_ms = button->server_time_ms;
    event.received_us = button->received_us;
    return event;
  }
  std::istringstream fields(line);
  std::string kind;
  fields >> kind;
  if (kind == "key" && fields >> event.name >> event.server_ms >> event.received_us) {
    event.kind = LoggedEvent::Kind::key;
    return event;
  }
  if (kind == "damage" && fields >> event.server_ms >> event.received_us) {
    event.kind = LoggedEvent::Kind::damage;
    return event;
  }
  if (kind == "map" && fields >> event.name >> event.received_us) {
    event.kind = LoggedEvent::Kind::map;
    return event;
  }
  return std::nullopt;
}

const char* click_logger_path() {
  return CLICK_LOGGER_PATH;
}

ClickLogger::ClickLogger(Area area, const std::string& display, const Watch& watch)
    : process_(logger_command(area, watch), on_display(display)) {
  // A watched window may report repaints from before the logger's own window
  // was up; those belong to no test.
  const auto give_up = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < give_up) {
    const std::optional<std::string> line = process_.read_line(std::chrono::seconds(5));
    if (!line) {
      break;
    }
    if (*line == "ready") {
      return;
    }
  }
  throw std::runtime_error("click_logger did not map its window");
}

std::optional<ButtonEvent> ClickLogger::next_event(std::chrono::milliseconds timeout) {
  while (const std::optional<std::string> line = process_.read_line(timeout)) {
    if (std::optional<ButtonEvent> event = parse_button_event(*line)) {
      return event;
    }
  }
  return std::nullopt;
}

std::vector<ButtonEvent> ClickLogger::events(std::size_t count, std::chrono::milliseconds timeout) {
  std::vector<ButtonEvent> received;
  while (received.size() < count) {
    std::optional<ButtonEvent> event = next_event(timeout);
    if (!event) {
      break;
    }
    received.push_back(*event);
  }
  return received;
}

std::vector<ButtonEvent> ClickLogger::presses(std::size_t count,
                                              std::chrono::milliseconds timeout) {
  std::vector<ButtonEvent> result;
  const auto give_up = Clock::now() + timeout;
  while (result.size() < count && Clock::now() < give_up) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
    const std::optional<ButtonEvent> event =
        next_event(std::max(left, std::chrono::milliseconds(1)));
    if (event && event->press) {
      result.push_back(*event);
    }
  }
  return result;
}

std::optional<LoggedEvent> ClickLogger::next(std::chrono::milliseconds timeout) {
  while (const std::optional<std::string> line = process_.read_line(timeout)) {
    if (std::optional<LoggedEvent> event = parse_logged_event(*line)) {
      return event;
    }
  }
  return std::nullopt;
}

std::vector<LoggedEvent> ClickLogger::until_presses(std::size_t count,
                                                    std::chrono::milliseconds quiet) {
  std::vector<LoggedEvent> events;
  std::size_t presses = 0;
  while (presses < count) {
    std::optional<LoggedEvent> event = next(quiet);
    if (!event) {
      break;
    }
    presses += event->kind == LoggedEvent::Kind::press ? 1 : 0;
    events.push_back(std::move(*event));
  }
  return events;
}

long long monotonic_us() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

}  // namespace tavori::testing

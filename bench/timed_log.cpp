#include "bench/timed_log.h"

#include <time.h>

#include <chrono>
#include <sstream>
#include <stdexcept>

namespace tavori::bench {

namespace {

std::vector<std::string> logger_command(testing::ClickLogger::Area area,
                                        const TimedClickLogger::Watch& watch) {
  std::vector<std::string> command = {TIMED_CLICK_LOGGER_PATH, std::to_string(area.x),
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

testing::ChildProcess::Options on_display(const std::string& display) {
  testing::ChildProcess::Options options;
  options.environment.emplace_back("DISPLAY", display);
  return options;
}

std::optional<TimedEvent> parse_button_line(const std::string& line) {
  // The first five fields are the tests' click_logger line.
  const std::optional<ButtonEvent> button = testing::parse_button_event(line);
  std::istringstream fields(line);
  std::string skipped;
  TimedEvent event;
  for (int i = 0; i < 5; ++i) {
    fields >> skipped;
  }
  if (!button || !(fields >> event.received_us)) {
    return std::nullopt;
  }
  event.kind = button->press ? TimedEvent::Kind::press : TimedEvent::Kind::release;
  event.button = *button;
  event.server_ms = button->server_time_ms;
  return event;
}

}  // namespace

std::optional<TimedEvent> parse_timed_event(const std::string& line) {
  std::istringstream fields(line);
  std::string kind;
  fields >> kind;
  TimedEvent event;
  if (kind == "press" || kind == "release") {
    return parse_button_line(line);
  }
  if (kind == "key" && fields >> event.name >> event.server_ms >> event.received_us) {
    event.kind = TimedEvent::Kind::key;
    return event;
  }
  if (kind == "damage" && fields >> event.server_ms >> event.received_us) {
    event.kind = TimedEvent::Kind::damage;
    return event;
  }
  if (kind == "map" && fields >> event.name >> event.received_us) {
    event.kind = TimedEvent::Kind::map;
    return event;
  }
  return std::nullopt;
}

TimedClickLogger::TimedClickLogger(testing::ClickLogger::Area area, const std::string& display,
                                   const Watch& watch)
    : process_(logger_command(area, watch), on_display(display)) {
  // A watched window may report repaints from before the logger's own window
  // was up; those belong to no measurement.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < give_up) {
    const std::optional<std::string> line = process_.read_line(std::chrono::seconds(5));
    if (!line) {
      break;
    }
    if (*line == "ready") {
      return;
    }
  }
  throw std::runtime_error("timed_click_logger did not map its window");
}

std::optional<TimedEvent> TimedClickLogger::next(std::chrono::milliseconds timeout) {
  while (const std::optional<std::string> line = process_.read_line(timeout)) {
    if (std::optional<TimedEvent> event = parse_timed_event(*line)) {
      return event;
    }
  }
  return std::nullopt;
}

std::vector<TimedEvent> TimedClickLogger::until_presses(std::size_t count,
                                                        std::chrono::milliseconds quiet) {
  std::vector<TimedEvent> events;
  std::size_t presses = 0;
  while (presses < count) {
    std::optional<TimedEvent> event = next(quiet);
    if (!event) {
      break;
    }
    presses += event->kind == TimedEvent::Kind::press ? 1 : 0;
    events.push_back(std::move(*event));
  }
  return events;
}

long long monotonic_us() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

}  // namespace tavori::bench

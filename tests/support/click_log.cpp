#include "tests/support/click_log.h"

#include <sstream>
#include <stdexcept>

namespace tavori::testing {

namespace {

std::vector<std::string> logger_command(ClickLogger::Area area) {
  return {click_logger_path(), std::to_string(area.x), std::to_string(area.y),
          std::to_string(area.width), std::to_string(area.height)};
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
  if (!(fields >> kind >> event.button >> event.x >> event.y >> event.server_time_ms) ||
      (kind != "press" && kind != "release")) {
    return std::nullopt;
  }
  event.press = kind == "press";
  return event;
}

const char* click_logger_path() {
  return CLICK_LOGGER_PATH;
}

ClickLogger::ClickLogger(Area area, const std::string& display)
    : process_(logger_command(area), on_display(display)) {
  const std::optional<std::string> first = process_.read_line(std::chrono::seconds(5));
  if (first != "ready") {
    throw std::runtime_error("click_logger did not map its window");
  }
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

}  // namespace tavori::testing

// The mouse suite on the headless GNOME Shell session, against the portal
// mouse on the session this program was granted once (granted_portal.h).
// The user's hand is desktop_hand.py's own session of mutter's input API;
// where the pointer is comes from the compositor itself (GNOME Shell's Eval,
// the session running in unsafe mode), and clicks are read from the
// wayland_click_logger window's log.

#include "tests/contracts/mouse_environment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/portal/mouse.h"
#include "tests/support/child_process.h"
#include "tests/wayland/granted_portal.h"
#include "tests/wayland/hand_steps.h"

namespace tavori::testing::contract {
namespace {

using namespace std::chrono_literals;
using tavori::testing::ChildProcess;

// Asks GNOME Shell for integers through Eval: the compositor's own answer,
// not one of the screen casts the mouse or the hand read.
std::vector<int> shell_numbers(const QString& script) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
      QStringLiteral("org.gnome.Shell"), QStringLiteral("Eval"));
  call.setArguments({script});
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2 ||
      !reply.arguments()[0].toBool()) {
    throw std::runtime_error(
        "GNOME Shell's Eval failed (is the shell in unsafe mode?): " +
        reply.errorMessage().toStdString() +
        (reply.arguments().size() == 2 ? reply.arguments()[1].toString().toStdString() : ""));
  }
  std::vector<int> numbers;
  const QRegularExpression number(QStringLiteral("-?\\d+"));
  for (const QRegularExpressionMatch& match : number.globalMatch(reply.arguments()[1].toString())) {
    numbers.push_back(match.captured().toInt());
  }
  return numbers;
}

// The logger's lines: "press|release BUTTON X Y MS", after "ready".
class LoggerFixture final : public ClickFixture {
 public:
  LoggerFixture() : logger_({environment_path("WAYLAND_CLICK_LOGGER")}) {
    while (const std::optional<std::string> line = logger_.read_line(20s)) {
      if (*line == "ready") {
        return;
      }
      if (kind_of(*line) == "size") {
        sizes_ += " " + line->substr(5);
      }
    }
    throw std::runtime_error("the click logger's window did not cover the screen:" + sizes_);
  }

  std::vector<ButtonEvent> events(std::size_t count, std::chrono::milliseconds timeout) override {
    std::vector<ButtonEvent> events;
    const auto give_up = std::chrono::steady_clock::now() + timeout;
    while (events.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          give_up - std::chrono::steady_clock::now());
      const std::optional<std::string> line = logger_.read_line(std::max(left, 0ms));
      if (!line) {
        break;
      }
      std::istringstream fields(*line);
      std::string kind;
      int button = 0;
      ButtonEvent event;
      long long time = 0;
      if (kind_of(*line) == "size") {
        sizes_ += " " + line->substr(5);
      } else if (fields >> kind >> button >> event.at.x >> event.at.y >> time) {
        event.press = kind == "press";
        // Qt's left button is the user's primary one: the compositor maps a
        // left-handed mouse before the window sees it.
        event.primary = button == 1;
        event.time = std::chrono::milliseconds(time);
        events.push_back(event);
      }
    }
    // What the window was when clicks did not come, for the test's output.
    if (events.size() < count && count > 1) {
      std::fprintf(stderr, "click logger: %zu of %zu events; the window's sizes:%s\n",
                   events.size(), count, sizes_.c_str());
    }
    return events;
  }

 private:
  static std::string kind_of(const std::string& line) { return line.substr(0, line.find(' ')); }

  ChildProcess logger_;
  std::string sizes_;
};

class PortalMouseEnvironment final : public MouseEnvironment {
 public:
  PortalMouseEnvironment() {
    const std::vector<int> size =
        shell_numbers(QStringLiteral("[global.screen_width, global.screen_height]"));
    if (size.size() != 2) {
      throw std::runtime_error("GNOME Shell gave no screen size");
    }
    width_ = size[0];
    height_ = size[1];
  }

  std::shared_ptr<Mouse> make_mouse() override {
    return std::make_shared<portal::Mouse>(portal::testing::granted_state());
  }
  int desktop_width() override { return width_; }
  int desktop_height() override { return height_; }

  ScreenPos pointer() override {
    const std::vector<int> at = shell_numbers(QStringLiteral("global.get_pointer().slice(0, 2)"));
    if (at.size() != 2) {
      throw std::runtime_error("GNOME Shell gave no pointer position");
    }
    return {at[0], at[1]};
  }

  // Done once the hand's own screen cast shows the pointer there: the
  // compositor has then sent the motion to every cast, the mouse's among them.
  void user_moves_pointer_to(ScreenPos where) override {
    const std::string xy = std::to_string(where.x) + "," + std::to_string(where.y);
    play_hand_step("move:" + xy);
    play_hand_step("pointer:" + xy);
  }

  std::unique_ptr<ClickFixture> open_click_fixture(ScreenArea area) override {
    if (area.x != 0 || area.y != 0 || area.width != width_ || area.height != height_) {
      throw std::runtime_error("the Wayland click logger covers the whole desktop only");
    }
    return std::make_unique<LoggerFixture>();
  }

 private:
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

std::unique_ptr<MouseEnvironment> make_mouse_environment() {
  return std::make_unique<PortalMouseEnvironment>();
}

}  // namespace tavori::testing::contract

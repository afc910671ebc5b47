// The X11 mouse's move-and-click in one go keeps the button mapping between
// clicks until the server announces a new one.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "platform/mouse.h"
#include "tests/support/click_log.h"
#include "tests/x11/private_display_test.h"

namespace tavori::x11::testing {
namespace {

using tavori::testing::ButtonEvent;
using tavori::testing::ClickLogger;
using tavori::testing::XvfbServer;

using std::chrono::milliseconds;
using std::chrono::seconds;

class ClickAtTest : public PrivateDisplayMouseTest {
 protected:
  ClickLogger full_screen_logger() {
    return ClickLogger({0, 0, XvfbServer::screen_width, XvfbServer::screen_height});
  }

  // The test's own connection changes the mapping, as a settings tool would.
  void set_pointer_mapping(const std::vector<unsigned char>& mapping) {
    ASSERT_EQ(XSetPointerMapping(display_, mapping.data(), static_cast<int>(mapping.size())),
              MappingSuccess);
    XSync(display_, False);
  }

  std::vector<unsigned char> pointer_mapping() {
    unsigned char mapping[256];
    const int buttons = XGetPointerMapping(display_, mapping, sizeof mapping);
    return {mapping, mapping + buttons};
  }

  void expect_one_primary_click_at(ClickLogger& logger, ScreenPos at) {
    const std::vector<ButtonEvent> events = logger.events(2, seconds(5));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].press);
    EXPECT_FALSE(events[1].press);
    for (const ButtonEvent& event : events) {
      EXPECT_EQ(event.button, 1);
      EXPECT_EQ((ScreenPos{event.x, event.y}), at);
    }
  }
};

// Where click_at lands and its corner stop are the mouse contract's; what is
// X11's own is the button mapping it keeps between clicks.
TEST_F(ClickAtTest, AMappingChangedBetweenClicksIsFollowed) {
  ClickLogger logger = full_screen_logger();
  mouse_->click_at({200, 150});  // the mapping as it was is now known
  expect_one_primary_click_at(logger, {200, 150});

  const std::vector<unsigned char> right_handed = pointer_mapping();
  ASSERT_GE(right_handed.size(), 3u);
  std::vector<unsigned char> left_handed = right_handed;
  std::swap(left_handed[0], left_handed[2]);
  std::vector<unsigned char> no_primary = right_handed;
  no_primary[0] = 0;

  for (const auto& mapping : {left_handed, right_handed, left_handed}) {
    set_pointer_mapping(mapping);
    // The server tells the mouse's connection before it answers this.
    mouse_->position();
    mouse_->click_at({300, 250});
    expect_one_primary_click_at(logger, {300, 250});
  }

  set_pointer_mapping(no_primary);
  mouse_->position();
  try {
    mouse_->click_at({300, 250});
    FAIL() << "clicked without a primary button";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "当前鼠标按键映射中没有主按键，无法点击。");
  }
  EXPECT_EQ(logger.next_event(milliseconds(200)), std::nullopt);

  set_pointer_mapping(right_handed);
  mouse_->position();
  mouse_->click_at({300, 250});
  expect_one_primary_click_at(logger, {300, 250});
}

}  // namespace
}  // namespace tavori::x11::testing

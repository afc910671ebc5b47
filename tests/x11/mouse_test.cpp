// What only the XTest mouse does, against a real X server: 16-bit
// coordinates, the X pointer mapping, and the ways it fails to start. The
// promises every mouse keeps are in tests/contracts/mouse_contract_test.cpp.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "platform/x11/mouse.h"
#include "tests/support/click_log.h"
#include "tests/x11/private_display_test.h"

namespace tavori::x11::testing {
namespace {

using tavori::testing::ButtonEvent;
using tavori::testing::ClickLogger;
using tavori::testing::XvfbServer;

using std::chrono::seconds;

class MouseTest : public PrivateDisplayTest {
 protected:
  void SetUp() override {
    PrivateDisplayTest::SetUp();
    mouse_ = make_mouse();
  }
  void TearDown() override {
    mouse_.reset();
    PrivateDisplayTest::TearDown();
  }

  // A window over the whole screen, so every pixel is somewhere to click.
  ClickLogger full_screen_logger() {
    return ClickLogger({0, 0, XvfbServer::screen_width, XvfbServer::screen_height});
  }

  std::shared_ptr<Mouse> mouse_;
};

// X carries 16-bit coordinates: a point beyond them must never wrap around to
// a point on the screen. It lies on no monitor, so nothing moves at all.
TEST_F(MouseTest, PointsBeyond16BitsAreRefusedNotWrappedOntoTheScreen) {
  const ScreenPos points[] = {{65536 + 100, 400},  // a wrap would give x = 100
                              {-65536 + 100, 400},
                              {70000, 65536 + 50},
                              {INT_MAX, INT_MIN},
                              {INT_MIN, INT_MAX}};
  ClickLogger logger = full_screen_logger();
  user_moves_pointer_to({640, 400});
  for (const ScreenPos point : points) {
    SCOPED_TRACE(::testing::PrintToString(point));
    EXPECT_THROW(mouse_->click_at(point), OffScreenError);
    EXPECT_EQ(mouse_->position(), (ScreenPos{640, 400}));
  }
  EXPECT_EQ(logger.next_event(std::chrono::milliseconds(200)), std::nullopt);
}

TEST_F(MouseTest, ClicksThePrimaryButtonWhenButtonsAreSwappedForTheLeftHand) {
  unsigned char mapping[256];
  const int buttons = XGetPointerMapping(display_, mapping, sizeof mapping);
  ASSERT_GE(buttons, 3);
  std::swap(mapping[0], mapping[2]);
  ASSERT_EQ(XSetPointerMapping(display_, mapping, buttons), MappingSuccess);
  XSync(display_, False);

  ClickLogger logger = full_screen_logger();
  mouse_->click_at({200, 150});
  const std::vector<ButtonEvent> events = logger.events(2, seconds(5));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].button, 1);
  EXPECT_EQ(events[1].button, 1);
}

TEST_F(MouseTest, RefusesToClickWhenNoButtonIsThePrimaryOne) {
  unsigned char mapping[256];
  const int buttons = XGetPointerMapping(display_, mapping, sizeof mapping);
  mapping[0] = 0;  // button 1 switched off, and no other button takes its place
  ASSERT_EQ(XSetPointerMapping(display_, mapping, buttons), MappingSuccess);
  XSync(display_, False);

  ClickLogger logger = full_screen_logger();
  try {
    mouse_->click_at({200, 150});
    FAIL() << "clicked without a primary button";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "当前鼠标按键映射中没有主按键，无法点击。");
  }
  EXPECT_EQ(logger.next_event(std::chrono::milliseconds(200)), std::nullopt);
}

class MouseWithoutXTestTest : public PrivateDisplayTest {
  std::vector<std::string> xvfb_arguments() const override { return {"-extension", "XTEST"}; }
};

TEST_F(MouseWithoutXTestTest, MakeMouseSaysXTestIsMissing) {
  try {
    make_mouse();
    FAIL() << "make_mouse succeeded without XTest";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "X 服务器不支持 XTest 扩展，无法模拟鼠标操作。");
  }
}

TEST(MouseWithoutDisplay, MakeMouseSaysWhichDisplayCouldNotBeReached) {
  // Far above the numbers Xvfb -displayfd hands out (it counts up from 0), so
  // no test running beside this one can be listening there.
  const std::string no_server = ":59999";
  struct Case {
    const char* display;  // nullptr: DISPLAY unset
    std::string message;
  };
  const Case cases[] = {
      {nullptr, "未设置 DISPLAY 环境变量，找不到 X 服务器，无法模拟鼠标操作。"},
      {no_server.c_str(), "无法连接到 X 服务器（:59999），无法模拟鼠标操作。"},
  };
  for (const Case& c : cases) {
    if (c.display == nullptr) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", c.display, 1);
    }
    try {
      make_mouse();
      ADD_FAILURE() << "make_mouse succeeded for " << (c.display ? c.display : "unset DISPLAY");
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  unsetenv("DISPLAY");
}

}  // namespace
}  // namespace tavori::x11::testing

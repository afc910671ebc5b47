// The XTest mouse against a real X server: where moves land, what the
// application under the pointer receives, and how it fails.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/mouse.h"
#include "tests/support/click_log.h"
#include "tests/x11/private_display_test.h"

namespace tavori::testing {
namespace {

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

TEST_F(MouseTest, MovesLandOnTheExactPixelAndClicksArriveThere) {
  ClickLogger logger = full_screen_logger();
  const ScreenPos targets[] = {{0, 0},          {right_edge, bottom_edge},
                               {right_edge, 0}, {0, bottom_edge},
                               {640, 400},      {1, 1},
                               {812, 455},      {3, 797}};
  for (const ScreenPos target : targets) {
    SCOPED_TRACE(::testing::PrintToString(target));
    mouse_->move_to(target);
    EXPECT_EQ(mouse_->position(), target);
    EXPECT_EQ(pointer_seen_by_test(), target);

    mouse_->left_click();
    const std::vector<ButtonEvent> events = logger.events(2, seconds(5));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].press);
    EXPECT_FALSE(events[1].press);
    for (const ButtonEvent& event : events) {
      EXPECT_EQ(event.button, 1);
      EXPECT_EQ((ScreenPos{event.x, event.y}), target);
    }
    EXPECT_LE(events[0].server_time_ms, events[1].server_time_ms);
  }
}

// As in the program: the hook thread reads the position while a worker
// moves and clicks.
TEST_F(MouseTest, ReadingThePositionFromAnotherThreadDisturbsNoMoveOrClick) {
  ClickLogger logger = full_screen_logger();
  std::atomic<bool> done = false;
  std::atomic<int> readings_off_screen = 0;
  std::thread reader([&] {
    while (!done) {
      const ScreenPos at = mouse_->position();
      if (at.x < 0 || at.x > right_edge || at.y < 0 || at.y > bottom_edge) {
        ++readings_off_screen;
      }
    }
  });
  constexpr int click_count = 100;
  for (int i = 0; i < click_count; ++i) {
    mouse_->move_to({10 + i * 12, 700 - i * 6});
    mouse_->left_click();
  }
  done = true;
  reader.join();

  const std::vector<ButtonEvent> events = logger.events(2 * click_count, seconds(10));
  ASSERT_EQ(events.size(), 2u * click_count);
  for (int i = 0; i < click_count; ++i) {
    for (const ButtonEvent& event : {events[2 * i], events[2 * i + 1]}) {
      EXPECT_EQ((ScreenPos{event.x, event.y}), (ScreenPos{10 + i * 12, 700 - i * 6})) << i;
    }
  }
  EXPECT_EQ(readings_off_screen, 0);
}

TEST_F(MouseTest, PositionReadsWhereTheUserPutThePointer) {
  user_moves_pointer_to({321, 123});
  EXPECT_EQ(mouse_->position(), (ScreenPos{321, 123}));
}

// X carries 16-bit coordinates: a target outside that range must be held at
// the edge, never wrapped around to a point on the screen.
TEST_F(MouseTest, TargetsOffTheScreenEndWhereTheServerConfinesThemWithoutWrapping) {
  struct Case {
    ScreenPos target;
    ScreenPos lands;
  };
  const Case cases[] = {
      {{-5, -5}, {0, 0}},
      {{1280, 800}, {right_edge, bottom_edge}},
      {{5000, 300}, {right_edge, 300}},
      {{65536 + 100, 400}, {right_edge, 400}},           // 16-bit wrap would give x = 100
      {{-65536 + 100, 400}, {0, 400}},                   // 16-bit wrap would give x = 100
      {{70000, 65536 + 50}, {right_edge, bottom_edge}},  // wrap would give y = 50
      {{INT_MAX, INT_MIN}, {right_edge, 0}},             // wrap would give (-1, 0) -> (0, 0)
      {{INT_MIN, INT_MAX}, {0, bottom_edge}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.target));
    mouse_->move_to({640, 400});
    mouse_->move_to(c.target);
    EXPECT_EQ(mouse_->position(), c.lands);
  }
}

TEST_F(MouseTest, ClicksThePrimaryButtonWhenButtonsAreSwappedForTheLeftHand) {
  unsigned char mapping[256];
  const int buttons = XGetPointerMapping(display_, mapping, sizeof mapping);
  ASSERT_GE(buttons, 3);
  std::swap(mapping[0], mapping[2]);
  ASSERT_EQ(XSetPointerMapping(display_, mapping, buttons), MappingSuccess);
  XSync(display_, False);

  ClickLogger logger = full_screen_logger();
  mouse_->move_to({200, 150});
  mouse_->left_click();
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
    mouse_->left_click();
    FAIL() << "clicked without a primary button";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "当前鼠标按键映射中没有主按键，无法点击。");
  }
  EXPECT_EQ(logger.next_event(std::chrono::milliseconds(200)), std::nullopt);
}

TEST_F(MouseTest, ClicksOnlyWhereThePointerIsAndDoesNotMoveIt) {
  ClickLogger logger({100, 100, 200, 200});
  user_moves_pointer_to({150, 160});
  mouse_->left_click();
  const std::vector<ButtonEvent> events = logger.events(2, seconds(5));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ((ScreenPos{events[0].x, events[0].y}), (ScreenPos{150, 160}));
  EXPECT_EQ(mouse_->position(), (ScreenPos{150, 160}));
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
}  // namespace tavori::testing

#pragma once

#include "tests/x11/private_display.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/mouse.h"
#include "tests/contracts/printing.h"

namespace tavori::x11::testing {

// Every test gets an X server of its own (1280x800) with DISPLAY pointing at
// it, and a connection of the test's own in `display_`.
class PrivateDisplayTest : public ::testing::Test {
 protected:
  static constexpr int right_edge = PrivateDisplay::right_edge;
  static constexpr int bottom_edge = PrivateDisplay::bottom_edge;

  void SetUp() override {
    private_display_.emplace(xvfb_arguments());
    display_ = private_display_->connection();
  }

  void TearDown() override {
    display_ = nullptr;
    private_display_.reset();
  }

  virtual std::vector<std::string> xvfb_arguments() const { return {}; }

  void xdotool(const std::vector<std::string>& arguments) { private_display_->xdotool(arguments); }
  void user_moves_pointer_to(ScreenPos where) { private_display_->user_moves_pointer_to(where); }
  ScreenPos pointer_seen_by_test() { return private_display_->pointer(); }

  std::optional<PrivateDisplay> private_display_;
  Display* display_ = nullptr;
};

// The same with the mouse made as the program makes it, emergency stop on.
class PrivateDisplayMouseTest : public PrivateDisplayTest {
 protected:
  void SetUp() override {
    PrivateDisplayTest::SetUp();
    mouse_ = make_mouse();
    mouse_->enable_fail_safe();
  }
  void TearDown() override {
    mouse_.reset();
    PrivateDisplayTest::TearDown();
  }

  std::shared_ptr<Mouse> mouse_;
};

}  // namespace tavori::x11::testing

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/portal/ei_pointer.h"
#include "platform/portal/mouse.h"
#include "platform/portal/state.h"

namespace tavori::portal {
namespace {

std::string refusal(const std::function<void()>& act) {
  try {
    act();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no refusal)";
}

// Remote control without a readable pointer (a desktop that casts no
// screen), before access and after it ended: the mouse reads, moves and
// clicks nothing, and says why. Without the corner check a move would get as
// far as looking for the target's screen.
TEST(PortalPointer, RefusesEveryActionWhileThePointerCannotBeSeenOrAccessIsNotHeld) {
  struct Case {
    const char* name;
    std::function<void(State&)> prepare;
    std::string reason;
  };
  const Case cases[] = {
      {"granted without a screen cast",
       [](State& state) { state.grant(QStringLiteral("/s"), {}, nullptr, nullptr); },
       "桌面不提供屏幕共享，Tavori 无法得知指针位置"},
      {"not yet granted", [](State&) {}, "桌面尚未允许 Tavori 控制鼠标"},
      {"ended",
       [](State& state) {
         state.grant(QStringLiteral("/s"), {}, nullptr, nullptr);
         state.end("桌面已结束远程控制会话");
       },
       "桌面已结束远程控制会话"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = std::make_shared<State>();
    c.prepare(*state);
    Mouse mouse(state);
    mouse.enable_fail_safe();
    EXPECT_TRUE(refusal([&] { mouse.position(); }).starts_with(c.reason));
    EXPECT_TRUE(refusal([&] { mouse.click_at({10, 10}); }).starts_with(c.reason));
  }
}

// libei's connection: a server gone before the pointer was set up is
// refused at once; one that goes later ends the pointer at its next action
// and is reported once; one that never offers a device ends it after a
// bounded wait. Nothing hangs and nothing crashes.
TEST(PortalPointer, LibeiRefusesWhenTheServerIsGoneOrSilent) {
  if (!EiPointer::available()) {
    GTEST_SKIP() << "built without libei";
  }
  const std::string gone = "桌面断开了 Tavori 的鼠标输入连接";
  {
    SCOPED_TRACE("gone before");
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    close(ends[1]);
    EXPECT_TRUE(refusal([&] { EiPointer(ends[0], [] {}); }).starts_with(gone));
  }
  struct Case {
    const char* name;
    bool server_closes;
    std::string reason;
    std::chrono::milliseconds within;
    int losses;
  };
  const Case cases[] = {
      {"gone later", true, gone, std::chrono::milliseconds(500), 1},
      {"silent", false, "桌面没有提供可用的鼠标设备", std::chrono::milliseconds(4000), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    std::atomic<int> losses{0};
    EiPointer pointer(ends[0], [&] { ++losses; });
    if (c.server_closes) {
      close(ends[1]);
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(refusal([&] { pointer.move_to({10, 10}); }).starts_with(c.reason));
    EXPECT_TRUE(refusal([&] { pointer.left_click(); }).starts_with(c.reason));
    EXPECT_LT(std::chrono::steady_clock::now() - started, c.within + std::chrono::seconds(1));
    EXPECT_EQ(losses, c.losses);
    if (!c.server_closes) {
      close(ends[1]);
    }
  }
}

}  // namespace
}  // namespace tavori::portal

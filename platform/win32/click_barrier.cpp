#include "platform/win32/click_barrier.h"

namespace tavori::win32 {

ClickBarrier barrier_between(std::optional<IntegrityLevel> own, LevelReading target) {
  switch (target.outcome) {
    case LevelReading::Outcome::access_denied:
      return ClickBarrier::unreadable_level;
    case LevelReading::Outcome::not_found:
      return ClickBarrier::none;
    case LevelReading::Outcome::read:
      break;
  }
  return own && target.level > *own ? ClickBarrier::higher_level : ClickBarrier::none;
}

ClickBarrier barrier_at(IntegrityBoundary& boundary, ScreenPos target) {
  const HWND window = WindowFromPoint(POINT{target.x, target.y});
  if (window == nullptr) {
    return ClickBarrier::none;
  }
  return barrier_between(boundary.own_level(), boundary.level_of_window(window));
}

namespace {

std::string whose_window(ClickBarrier barrier) {
  return barrier == ClickBarrier::higher_level ? "属于以管理员身份运行的程序"
                                               : "属于权限比 Tavori 更高的程序";
}

}  // namespace

std::string unclickable_message(ClickBarrier barrier) {
  return "点击位置的窗口" + whose_window(barrier) +
         "，Windows 不允许 Tavori 点击它，未点击。请以管理员身份运行 Tavori。";
}

std::string unclickable_recording_note(ClickBarrier barrier) {
  return "注意：这个位置的窗口" + whose_window(barrier) +
         "，Windows 不允许 Tavori 点击它。请以管理员身份运行 Tavori。";
}

}  // namespace tavori::win32

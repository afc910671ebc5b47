#pragma once

#include <array>
#include <memory>

#include "platform/vocabulary/bound_text.h"
#include "platform/vocabulary/layout.h"

namespace tavori::qt::testing {

// The texts behind a window shaped like the program's: two target
// rows, five settings in a grid, three buttons, a status line and a hint.
struct SampleBindings {
  std::shared_ptr<BoundText> delete_target = std::make_shared<BoundText>("未记录");
  std::shared_ptr<BoundText> confirm_target = std::make_shared<BoundText>("未记录");
  std::array<std::shared_ptr<BoundText>, 5> settings = {
      std::make_shared<BoundText>("1"), std::make_shared<BoundText>("0.3"),
      std::make_shared<BoundText>("0.8"), std::make_shared<BoundText>("0"),
      std::make_shared<BoundText>("3")};
  std::shared_ptr<BoundText> status = std::make_shared<BoundText>("状态：空闲");
};

inline constexpr const char* sample_hint =
    "提示：\n"
    "• 将光标移动到目标按钮上，按 F6/F7 记录坐标。\n"
    "• F8 开始，F9 停止；将鼠标移到屏幕角落可急停。\n"
    "• 若热键失效，请查看状态栏；Wayland 桌面询问时请允许添加快捷键。";

// The settings' grid rows are listed from the last to the first, so the rows
// come out right only when placed by their grid position.
LayoutNode sample_window_layout(const SampleBindings& bindings);

}  // namespace tavori::qt::testing

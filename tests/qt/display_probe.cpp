// A small program on the Qt toolkit for the display tests: it opens a window
// shaped like the program's and prints "ready <window id>" once it is shown,
// then runs until it is closed or the X server goes away.
//   display_probe idle     the loop waits for events
//   display_probe posting  a background thread posts status changes nonstop
//   display_probe dialog   a modal dialog is open (a loop inside the loop)
#include <QApplication>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/linux_backends/openers.h"
#include "platform/toolkit.h"
#include "tests/qt/sample_window.h"

namespace {

using namespace std::chrono_literals;

void say_ready() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  std::printf("ready %llu\n",
              windows.isEmpty() ? 0ULL : static_cast<unsigned long long>(windows.front()->winId()));
  std::fflush(stdout);
}

void post_status_nonstop(std::shared_ptr<tavori::Poster> poster,
                         std::shared_ptr<tavori::BoundText> status) {
  std::thread([poster, status] {
    for (long round = 0;; ++round) {
      poster->post([status, round] { status->set("第 " + std::to_string(round) + " 轮…"); });
      std::this_thread::sleep_for(1ms);
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "idle";
  try {
    auto toolkit = tavori::linux_backends::open_x11_toolkit(argc, argv);
    toolkit->set_theme(tavori::Theme::clam);
    auto window = toolkit->create_window();
    window->set_title("Tavori  probe");
    window->set_fixed_size(520, 470);
    tavori::qt::testing::SampleBindings bindings;
    window->build(tavori::qt::testing::sample_window_layout(bindings));
    window->on_close_request([&] { window->destroy(); });

    if (mode == "posting") {
      post_status_nonstop(toolkit->poster(), bindings.status);
    }
    if (mode == "dialog") {
      toolkit->after(0ms, [&] {
        toolkit->after(200ms, say_ready);
        window->show_message(tavori::MessageKind::info, "测试完成", "已完成一次：删除→确认");
      });
    } else {
      toolkit->after(200ms, say_ready);
    }
    toolkit->run();
    std::puts("loop ended");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    std::fflush(nullptr);
    std::quick_exit(2);
  }
  std::fflush(nullptr);
  std::quick_exit(0);
}

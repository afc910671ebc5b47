#include <map>
#include <random>

#include "tests/core/app_fixture.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;

// Reads the program's phase after everything that can change it (each
// status change and each step) and fails on any step the phases do not allow,
// such as a countdown during a run, or a run flag up with no run.
class PhaseChecker {
 public:
  explicit PhaseChecker(TavoriAppTestAccess app) : app_(app) {}

  void check() {
    const RunPhase next = app_.phase();
    if (!allowed(phase_, next)) {
      violations.push_back(name(phase_) + " -> " + name(next));
    }
    if ((next == RunPhase::idle || next == RunPhase::counting_down) && app_.running()) {
      violations.push_back("run flag up while " + name(next));
    }
    phase_ = next;
  }
  std::vector<std::string> violations;

 private:
  static std::string name(RunPhase phase) { return ::testing::PrintToString(phase); }

  // The launch may come straight from idle when the countdown is 0; a count
  // ends idle when a field was broken while it ran.
  static bool allowed(RunPhase from, RunPhase to) {
    using enum RunPhase;
    if (from == to) {
      return true;
    }
    switch (from) {
      case idle:
        return to == counting_down || to == running;
      case counting_down:
        return to == running || to == idle;
      case running:
        return to == stopping || to == idle;
      case stopping:
        return to == idle;
    }
    return false;
  }

  TavoriAppTestAccess app_;
  RunPhase phase_ = RunPhase::idle;
};

// Thread ids are reused once a thread has ended; this number never is.
unsigned long thread_serial() {
  static std::atomic<unsigned long> next{0};
  thread_local const unsigned long serial = next++;
  return serial;
}

// Random sequences of everything a user and the hotkeys can do, on real
// threads, each ending with the window closed mid-whatever.
TEST(Stress, RandomInterleavingsKeepOneWorkerAndAllowedPhases) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const auto chance = [&](int percent) {
    return std::uniform_int_distribution(0, 99)(random) < percent;
  };
  const std::vector<std::string> field_texts = {"0",     "1", "2", "3",    "-1",
                                                "0.001", "",  "x", "1e999"};

  for (int episode = 0; episode < 2000; ++episode) {
    FakeToolkit toolkit;
    auto root = toolkit.create_window();
    FakeWindow& window = toolkit.window();
    auto mouse = std::make_shared<FakeMouse>();
    auto hook = std::make_shared<FakeKeyHook>();
    auto wait = std::make_shared<FakeWait>();
    auto app = std::make_unique<TavoriApp>(*root, Facilities{toolkit, mouse, hook, wait});
    PhaseChecker phases{TavoriAppTestAccess(*app)};
    TavoriAppTestAccess(*app).status_var()->observe([&](const std::string&) { phases.check(); });

    // Who acts, in order: a worker that hit the emergency stop must never act
    // again, and no two workers may take turns.
    std::mutex order_mutex;  // also guards corner_random
    std::mt19937 corner_random(seed + static_cast<unsigned>(episode));
    std::vector<unsigned long> actors;
    std::map<unsigned long, bool> stopped_by_corner;
    const unsigned long ui_thread = thread_serial();
    mouse->after_each_action([&](const MouseAction&) {
      std::lock_guard lock(order_mutex);
      const unsigned long self = thread_serial();
      if (self == ui_thread) {
        return;
      }
      EXPECT_FALSE(stopped_by_corner[self]) << "a click followed the emergency stop";
      if (!actors.empty() && actors.back() != self) {
        EXPECT_EQ(std::count(actors.begin(), actors.end(), self), 0) << "two workers took turns";
      }
      actors.push_back(self);
      if (std::uniform_int_distribution(0, 99)(corner_random) < 3) {
        stopped_by_corner[self] = true;
        mouse->fail_at(mouse->actions().size(), FakeMouse::Failure::fail_safe);
      }
    });

    mouse->set_position({1, 1});
    window.click("记录(F6)");
    window.click("记录(F7)");
    for (int step = 0; step < 40; ++step) {
      switch (std::uniform_int_distribution(0, 7)(random)) {
        case 0:
          window.click("开始(F8)");
          break;
        case 1:
          window.click("停止(F9)");
          break;
        case 2:
          hook->press(static_cast<Key>(std::uniform_int_distribution(0, 4)(random)));
          break;
        case 3: {
          const Setting setting = all_settings[std::uniform_int_distribution(0, 4)(random)];
          window.type(setting_info(setting).caption,
                      field_texts[std::uniform_int_distribution<size_t>(0, 8)(random)]);
          break;
        }
        case 4:
          toolkit.advance(1s);
          break;
        case 5:
          std::this_thread::yield();
          [[fallthrough]];
        default:
          toolkit.pump();
      }
      phases.check();
      window.dialogs.clear();
      if (chance(2)) {
        break;
      }
    }
    window.request_close();
    app.reset();
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (mouse.use_count() > 1 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(mouse.use_count(), 1) << "a worker outlived its episode";
    mouse->after_each_action(nullptr);  // waits out a last call into the observer
    ASSERT_TRUE(phases.violations.empty()) << phases.violations.front();
  }
}

}  // namespace
}  // namespace tavori::testing

#include "platform/win32/recording_warning.h"

#include "platform/win32/click_barrier.h"
#include "platform/win32/screen_reading.h"

namespace tavori::win32 {
namespace {

class RecordingWarningHook final : public tavori::KeyHook {
 public:
  RecordingWarningHook(std::shared_ptr<tavori::KeyHook> hook,
                       std::shared_ptr<IntegrityBoundary> boundary,
                       std::function<void(const std::string&)> tell)
      : hook_(std::move(hook)), boundary_(std::move(boundary)), tell_(std::move(tell)) {}

  void start(std::function<void(Key)> on_press) override {
    hook_->start([this, on_press = std::move(on_press)](Key key) {
      on_press(key);
      if (key == Key::f6 || key == Key::f7) {
        warn_if_unclickable();
      }
    });
  }

  void stop() override { hook_->stop(); }

 private:
  void warn_if_unclickable() {
    const auto pointer = cursor_position();
    if (!pointer) {
      return;  // the press itself found no position either, and recorded nothing
    }
    const ClickBarrier barrier = barrier_at(*boundary_, *pointer);
    if (barrier != ClickBarrier::none) {
      tell_(unclickable_recording_note(barrier));
    }
  }

  std::shared_ptr<tavori::KeyHook> hook_;
  std::shared_ptr<IntegrityBoundary> boundary_;
  std::function<void(const std::string&)> tell_;
};

}  // namespace

std::shared_ptr<tavori::KeyHook> warn_on_unclickable_recordings(
    std::shared_ptr<tavori::KeyHook> hook, std::shared_ptr<IntegrityBoundary> boundary,
    std::function<void(const std::string&)> tell) {
  return std::make_shared<RecordingWarningHook>(std::move(hook), std::move(boundary),
                                                std::move(tell));
}

}  // namespace tavori::win32

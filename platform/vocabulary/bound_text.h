#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavori {

// A small observable text owned by the UI thread: labels show it, spin boxes
// write it as the user types, and the settings store copies every change.
// Not thread-safe by design; other threads post to the UI thread instead.
class BoundText {
 public:
  using Observer = std::function<void(const std::string&)>;

  explicit BoundText(std::string initial = {}) : text_(std::move(initial)) {}
  BoundText(const BoundText&) = delete;
  BoundText& operator=(const BoundText&) = delete;

  const std::string& get() const { return text_; }

  // Observers hear only real changes, so a widget that writes the text it
  // already shows does not echo back to itself.
  void set(std::string text) {
    if (text == text_) {
      return;
    }
    text_ = std::move(text);
    for (const auto& observer : observers_) {
      observer(text_);
    }
  }

  void observe(Observer observer) { observers_.push_back(std::move(observer)); }

 private:
  std::string text_;
  std::vector<Observer> observers_;
};

}  // namespace tavori

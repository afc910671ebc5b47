#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <string>

#include "platform/key_hook.h"
#include "platform/portal/request.h"
#include "platform/portal/state.h"

namespace tavori::portal {

// The hotkeys arrive as the GlobalShortcuts portal's Activated signals, on the
// UI thread; the hook only hands them on. Nothing but F6 to F9 is ever bound,
// so no other key reaches the program at all.
class KeyHook final : public tavori::KeyHook {
 public:
  explicit KeyHook(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void start(std::function<void(Key)> on_press) override { state_->listen(std::move(on_press)); }
  void stop() override { state_->stop_listening(); }

 private:
  std::shared_ptr<State> state_;
};

// The conversation with the GlobalShortcuts portal, on the UI thread: bind F6
// to F9 once remote control is granted, say on the status line (through
// `tell`) what the desktop did not bind, and hand each activation to the
// state, where the key hook picks it up.
class Shortcuts final : public QObject {
  Q_OBJECT

 public:
  Shortcuts(std::shared_ptr<State> state, std::function<void(const std::string&)> tell);
  ~Shortcuts() override;

  void begin();
  // Once remote control ended, no hotkey is handed on any more.
  void end() { ended_ = true; }

 public slots:
  void on_shortcut_activated(const QDBusObjectPath& session, const QString& id,
                             qulonglong timestamp, const QVariantMap& options);

 private:
  void bind_shortcuts();
  void report_shortcuts(const Answer& answer);

  std::shared_ptr<State> state_;
  std::function<void(const std::string&)> tell_;
  QString session_;
  bool ended_ = false;
};

}  // namespace tavori::portal

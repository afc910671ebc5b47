#pragma once

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QSocketNotifier>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/portal/key_hook.h"
#include "platform/portal/request.h"
#include "platform/portal/state.h"

namespace tavori::portal {

// The conversation with the portals, on the UI thread: register the program,
// ask for remote control with a screen cast (the desktop's consent dialog),
// read the pointer from the cast, then have `Shortcuts` bind F6 to F9. Every
// step that the user must know about goes to the status line through `note`.
class Session final : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  Session(std::shared_ptr<State> state, std::function<void(const std::string&)> note);
  ~Session() override;

  void begin();

 public slots:
  void on_session_closed(const QVariantMap& details);
  void on_cursor_lost();
  void on_input_lost();

 private:
  void create_remote_session();
  void select_devices();
  void select_sources();
  void start_remote_desktop();
  void retry_without_cast(const Answer& failed_start);
  void take_access(const QVariantMap& results);
  std::vector<CastStream> take_streams(const QVariantMap& results,
                                       std::unique_ptr<CursorStream>& cursor);
  std::shared_ptr<EiPointer> connect_ei();
  void tell(const std::string& note);
  void fail(const std::string& status);
  void watch_portal();

  std::shared_ptr<State> state_;
  std::function<void(const std::string&)> note_;
  QString remote_session_;
  // Some desktops cannot cast a screen (KWin without OpenGL); remote control
  // alone is then asked for, and the status line says what that leaves out.
  bool with_cast_ = true;
  std::string cast_failure_;
  QSocketNotifier* ei_notifier_ = nullptr;
  bool ended_ = false;
  Shortcuts shortcuts_;
};

}  // namespace tavori::portal

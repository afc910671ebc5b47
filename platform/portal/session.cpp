#include "platform/portal/session.h"

#include <fcntl.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/portal/offer.h"
#include "platform/shared/stderr_note.h"

namespace tavori::portal {

namespace {

const QString remote_desktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString screen_cast = QStringLiteral("org.freedesktop.portal.ScreenCast");

QDBusConnection bus() {
  return portal_bus();
}

std::string text(const QString& value) {
  return value.toStdString();
}

// Reads a D-Bus structure of two int32, such as a stream's position or size.
std::pair<int, int> int_pair(const QVariant& value) {
  int first = 0;
  int second = 0;
  const auto argument = value.value<QDBusArgument>();
  argument.beginStructure();
  argument >> first >> second;
  argument.endStructure();
  return {first, second};
}

// Start's "streams": a(ua{sv}), each a node id with its position and size.
std::vector<CastStream> read_streams(const QVariant& value) {
  std::vector<CastStream> streams;
  const auto argument = value.value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    uint node = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> node >> properties;
    argument.endStructure();
    CastStream stream;
    stream.node = node;
    if (properties.contains(QStringLiteral("position"))) {
      std::tie(stream.area.x, stream.area.y) =
          int_pair(properties.value(QStringLiteral("position")));
    }
    std::tie(stream.area.width, stream.area.height) =
        int_pair(properties.value(QStringLiteral("size")));
    streams.push_back(stream);
  }
  argument.endArray();
  return streams;
}

std::string refusal_or_failure(const Answer& answer, const std::string& what) {
  if (answer.code == answer_refused) {
    return "错误：桌面未允许" + what + "，Tavori 无法点击。请重新启动 Tavori 并在对话框中允许。";
  }
  const std::string detail = answer.error.isEmpty() ? "" : "（" + text(answer.error) + "）";
  return "错误：无法取得桌面的" + what + detail + "。";
}

}  // namespace

Session::Session(std::shared_ptr<State> state, std::function<void(const std::string&)> note)
    : state_(std::move(state)),
      note_(std::move(note)),
      shortcuts_(state_, [this](const std::string& status) { tell(status); }) {}

// The session goes with the bus connection when the process ends; closing
// it here only matters when the window closes first. The cast and libei go
// first, while this object lives: taking them down reports their loss to it,
// and the state (which the mouse and the key hook share) may outlive it.
Session::~Session() {
  state_->end("Tavori 的桌面会话已结束。");
  if (!remote_session_.isEmpty()) {
    bus().send(QDBusMessage::createMethodCall(portal_service, remote_session_,
                                              QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Close")));
  }
}

void Session::begin() {
  watch_portal();
  // A program outside a sandbox names itself before its first portal call on
  // this connection; the desktop then shows that name and remembers nothing
  // else of it. A portal without the registry still works, with a blank name.
  QDBusMessage registration = QDBusMessage::createMethodCall(
      portal_service, portal_path, QStringLiteral("org.freedesktop.host.portal.Registry"),
      QStringLiteral("Register"));
  registration.setArguments({QString::fromLatin1(app_id), QVariantMap()});
  bus().call(registration, QDBus::Block, portal_answer_timeout_ms);

  tell("正在等待桌面授权：请在桌面的对话框中允许 Tavori 远程控制并共享屏幕…");
  create_remote_session();
}

void Session::create_remote_session() {
  const QVariantMap options = {{QStringLiteral("session_handle_token"), unique_token("remote")}};
  request(bus(), remote_desktop, QStringLiteral("CreateSession"), {options}, this,
          [this](const Answer& answer) {
            if (answer.code != 0) {
              fail(refusal_or_failure(answer, "远程控制会话"));
              return;
            }
            remote_session_ = answer.results.value(QStringLiteral("session_handle")).toString();
            bus().connect(portal_service, remote_session_,
                          QStringLiteral("org.freedesktop.portal.Session"),
                          QStringLiteral("Closed"), this, SLOT(on_session_closed(QVariantMap)));
            select_devices();
          });
}

// Only the pointer, and no persist mode: the program keeps nothing between
// starts, so the desktop asks each time.
void Session::select_devices() {
  const QVariantMap options = {{QStringLiteral("types"), 2U}};
  request(bus(), remote_desktop, QStringLiteral("SelectDevices"),
          {QVariant::fromValue(QDBusObjectPath(remote_session_)), options}, this,
          [this](const Answer& answer) {
            if (answer.code != 0) {
              fail(refusal_or_failure(answer, "鼠标控制"));
              return;
            }
            if (with_cast_) {
              select_sources();
            } else {
              start_remote_desktop();
            }
          });
}

// The monitor is cast only for the pointer's position, which the compositor
// then sends as metadata instead of drawing it into the picture.
void Session::select_sources() {
  const QVariantMap options = {{QStringLiteral("types"), 1U},
                               {QStringLiteral("multiple"), false},
                               {QStringLiteral("cursor_mode"), 4U}};
  request(bus(), screen_cast, QStringLiteral("SelectSources"),
          {QVariant::fromValue(QDBusObjectPath(remote_session_)), options}, this,
          [this](const Answer& answer) {
            if (answer.code != 0) {
              fail(refusal_or_failure(answer, "屏幕共享"));
              return;
            }
            start_remote_desktop();
          });
}

void Session::start_remote_desktop() {
  request(bus(), remote_desktop, QStringLiteral("Start"),
          {QVariant::fromValue(QDBusObjectPath(remote_session_)), QString(), QVariantMap()}, this,
          [this](const Answer& answer) {
            if (answer.code != 0 && answer.code != answer_refused && with_cast_ &&
                EiPointer::available()) {
              retry_without_cast(answer);
              return;
            }
            if (answer.code != 0) {
              fail(refusal_or_failure(answer, "远程控制授权"));
              return;
            }
            try {
              take_access(answer.results);
            } catch (const std::exception& error) {
              fail(std::string("错误：") + error.what());
              return;
            }
            shortcuts_.begin();
          });
}

// A start that failed without the user saying no is most often the screen
// cast (KWin casts nothing without OpenGL). Remote control alone still
// clicks through libei, but the pointer's position stays unknown; the user
// is told so once access is granted.
void Session::retry_without_cast(const Answer& failed_start) {
  bus().disconnect(portal_service, remote_session_,
                   QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"), this,
                   SLOT(on_session_closed(QVariantMap)));
  bus().send(QDBusMessage::createMethodCall(portal_service, remote_session_,
                                            QStringLiteral("org.freedesktop.portal.Session"),
                                            QStringLiteral("Close")));
  remote_session_.clear();
  with_cast_ = false;
  cast_failure_ = failed_start.error.isEmpty() ? "" : "（" + text(failed_start.error) + "）";
  create_remote_session();
}

void Session::take_access(const QVariantMap& results) {
  std::unique_ptr<CursorStream> cursor;
  std::vector<CastStream> streams;
  if (with_cast_) {
    streams = take_streams(results, cursor);
  }
  std::shared_ptr<EiPointer> ei = connect_ei();
  if (!with_cast_ && !ei) {
    throw std::runtime_error("桌面无法共享屏幕" + cast_failure_ +
                             "，也没有提供 libei 鼠标输入，Tavori 无法点击。");
  }
  state_->grant(remote_session_, streams, std::move(cursor), std::move(ei));
  if (with_cast_) {
    tell("已获得桌面授权。状态：空闲");
  } else {
    tell("注意：已获得远程控制授权，但桌面无法共享屏幕" + cast_failure_ +
         "，Tavori 无法得知指针位置：F6/F7 不能记录坐标，也不能开始运行（角落急停无法生效）。");
  }
}

std::vector<CastStream> Session::take_streams(const QVariantMap& results,
                                              std::unique_ptr<CursorStream>& cursor) {
  std::vector<CastStream> streams = read_streams(results.value(QStringLiteral("streams")));
  if (streams.empty()) {
    throw std::runtime_error("桌面没有共享任何屏幕，无法得知指针位置。");
  }
  QDBusMessage open = QDBusMessage::createMethodCall(portal_service, portal_path, screen_cast,
                                                     QStringLiteral("OpenPipeWireRemote"));
  open.setArguments({QVariant::fromValue(QDBusObjectPath(remote_session_)), QVariantMap()});
  const QDBusMessage reply = bus().call(open, QDBus::Block, portal_answer_timeout_ms);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    throw std::runtime_error("无法打开屏幕共享流（" + text(reply.errorMessage()) + "）。");
  }
  const auto descriptor = reply.arguments().first().value<QDBusUnixFileDescriptor>();
  const int fd = fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    throw std::runtime_error("无法打开屏幕共享流。");
  }
  cursor = std::make_unique<CursorStream>(fd, streams.front().node, [this] {
    // PipeWire's own thread: the stream is taken down on the UI thread.
    QMetaObject::invokeMethod(this, "on_cursor_lost", Qt::QueuedConnection);
  });
  return streams;
}

// libei where the portal offers it (RemoteDesktop version 2) and this build
// has it; null leaves the pointer to the portal's D-Bus calls, which need a
// cast stream.
std::shared_ptr<EiPointer> Session::connect_ei() {
  constexpr uint first_version_with_ei = 2;
  if (!EiPointer::available() ||
      portal_property(bus(), remote_desktop, QStringLiteral("version")).toUInt() <
          first_version_with_ei) {
    return nullptr;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(portal_service, portal_path, remote_desktop,
                                                     QStringLiteral("ConnectToEIS"));
  call.setArguments({QVariant::fromValue(QDBusObjectPath(remote_session_)), QVariantMap()});
  const QDBusMessage reply = bus().call(call, QDBus::Block, portal_answer_timeout_ms);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    note_on_stderr("ConnectToEIS: " + reply.errorMessage().toStdString());
    return nullptr;
  }
  const auto descriptor = reply.arguments().first().value<QDBusUnixFileDescriptor>();
  const int fd = fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    return nullptr;
  }
  std::shared_ptr<EiPointer> ei;
  try {
    ei = std::make_shared<EiPointer>(fd, [this] {
      // Any thread, inside libei's lock: the session ends on the UI thread.
      QMetaObject::invokeMethod(this, "on_input_lost", Qt::QueuedConnection);
    });
  } catch (const std::exception& error) {
    note_on_stderr(std::string("libei: ") + error.what());
    return nullptr;
  }
  ei_notifier_ = new QSocketNotifier(ei->fd(), QSocketNotifier::Read, this);
  connect(ei_notifier_, &QSocketNotifier::activated, this, [ei] { ei->dispatch(); });
  ei->dispatch();
  // For the session log: which of the two input paths this desktop gets.
  note_on_stderr("鼠标输入经由 libei。");
  return ei;
}

void Session::on_session_closed(const QVariantMap& /*details*/) {
  // A session given up for one without the screen cast may close late.
  if (calledFromDBus() && message().path() != remote_session_) {
    return;
  }
  fail("错误：桌面已结束远程控制会话，Tavori 不再点击。请重新启动 Tavori。");
}

void Session::on_input_lost() {
  fail("错误：桌面断开了 Tavori 的鼠标输入（libei），Tavori 不再点击。请重新启动 Tavori。");
}

void Session::on_cursor_lost() {
  fail("错误：屏幕共享已中断，无法再得知指针位置，Tavori 不再点击。请重新启动 Tavori。");
}

// The portal service going away (the desktop ended, or it crashed) takes the
// session with it.
void Session::watch_portal() {
  auto* watcher = new QDBusServiceWatcher(portal_service, bus(),
                                          QDBusServiceWatcher::WatchForUnregistration, this);
  connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
          [this] { fail("错误：桌面门户已退出，Tavori 不再点击。请重新启动 Tavori。"); });
}

// The status line first; the session log too, where a menu-started program's
// messages are kept.
void Session::tell(const std::string& note) {
  note_on_stderr(note);
  note_(note);
}

void Session::fail(const std::string& status) {
  if (ended_) {
    return;
  }
  ended_ = true;
  shortcuts_.end();
  // libei's connection closes when the state lets it go; nothing may watch it then.
  delete ei_notifier_;
  ei_notifier_ = nullptr;
  // The status also serves as the reason a running round reads when its next
  // move is refused.
  state_->end(status.substr(status.find("：") + std::string("：").size()));
  tell(status);
}

}  // namespace tavori::portal

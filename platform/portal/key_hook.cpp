#include "platform/portal/key_hook.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <algorithm>
#include <array>

namespace tavori::portal {

// One entry of BindShortcuts' list: the shortcut's id and its properties.
struct ShortcutEntry {
  QString id;
  QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ShortcutEntry& entry) {
  argument.beginStructure();
  argument << entry.id << entry.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ShortcutEntry& entry) {
  argument.beginStructure();
  argument >> entry.id >> entry.properties;
  argument.endStructure();
  return argument;
}

}  // namespace tavori::portal

Q_DECLARE_METATYPE(tavori::portal::ShortcutEntry)

namespace tavori::portal {

namespace {

const QString global_shortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

struct HotkeySpec {
  const char* id;
  Key key;
  const char* description;
};
constexpr std::array<HotkeySpec, 4> hotkeys = {{
    {"F6", Key::f6, "记录删除按钮的位置"},
    {"F7", Key::f7, "记录确认按钮的位置"},
    {"F8", Key::f8, "开始"},
    {"F9", Key::f9, "停止"},
}};

QList<ShortcutEntry> read_shortcuts(const QVariant& value) {
  QList<ShortcutEntry> entries;
  if (value.canConvert<QDBusArgument>()) {
    value.value<QDBusArgument>() >> entries;
  }
  return entries;
}

}  // namespace

Shortcuts::Shortcuts(std::shared_ptr<State> state, std::function<void(const std::string&)> tell)
    : state_(std::move(state)), tell_(std::move(tell)) {
  qDBusRegisterMetaType<ShortcutEntry>();
  qDBusRegisterMetaType<QList<ShortcutEntry>>();
}

// The session goes with the bus connection when the process ends; closing
// it here only matters when the window closes first.
Shortcuts::~Shortcuts() {
  if (!session_.isEmpty()) {
    portal_bus().send(QDBusMessage::createMethodCall(
        portal_service, session_, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Close")));
  }
}

void Shortcuts::begin() {
  portal_bus().connect(
      portal_service, portal_path, global_shortcuts, QStringLiteral("Activated"), this,
      SLOT(on_shortcut_activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
  const QVariantMap options = {{QStringLiteral("session_handle_token"), unique_token("keys")}};
  request(portal_bus(), global_shortcuts, QStringLiteral("CreateSession"), {options}, this,
          [this](const Answer& answer) {
            if (answer.code != 0) {
              tell_("全局热键不可用：桌面拒绝了热键会话。");
              return;
            }
            session_ = answer.results.value(QStringLiteral("session_handle")).toString();
            bind_shortcuts();
          });
}

void Shortcuts::bind_shortcuts() {
  QList<ShortcutEntry> entries;
  for (const HotkeySpec& hotkey : hotkeys) {
    entries.append({QString::fromLatin1(hotkey.id),
                    {{QStringLiteral("description"), QString::fromUtf8(hotkey.description)},
                     {QStringLiteral("preferred_trigger"), QString::fromLatin1(hotkey.id)}}});
  }
  request(portal_bus(), global_shortcuts, QStringLiteral("BindShortcuts"),
          {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(entries), QString(),
           QVariantMap()},
          this, [this](const Answer& answer) { report_shortcuts(answer); });
}

// Some desktops answer "failed" although they bound every key, so the list
// of bound shortcuts is what counts, not the answer's code.
void Shortcuts::report_shortcuts(const Answer& answer) {
  const QList<ShortcutEntry> bound =
      read_shortcuts(answer.results.value(QStringLiteral("shortcuts")));
  std::string missing;
  std::string moved;
  for (const HotkeySpec& hotkey : hotkeys) {
    const QString id = QString::fromLatin1(hotkey.id);
    const auto entry = std::find_if(bound.begin(), bound.end(),
                                    [&](const ShortcutEntry& e) { return e.id == id; });
    if (entry == bound.end()) {
      missing += (missing.empty() ? "" : "、") + std::string(hotkey.id);
      continue;
    }
    const QString trigger =
        entry->properties.value(QStringLiteral("trigger_description")).toString();
    if (!trigger.isEmpty() && !trigger.contains(id)) {
      moved += (moved.empty() ? "" : "，") + std::string(hotkey.id) + " → " + trigger.toStdString();
    }
  }
  if (answer.code == answer_refused && bound.isEmpty()) {
    tell_("全局热键不可用：桌面未允许 Tavori 使用热键。");
  } else if (!missing.empty()) {
    tell_("全局热键不可用：桌面没有绑定 " + missing + "。");
  } else if (!moved.empty()) {
    tell_("注意：桌面把热键绑定到了其他按键：" + moved + "。");
  }
}

void Shortcuts::on_shortcut_activated(const QDBusObjectPath& session, const QString& id,
                                      qulonglong /*timestamp*/, const QVariantMap& /*options*/) {
  if (session.path() != session_ || ended_) {
    return;
  }
  for (const HotkeySpec& hotkey : hotkeys) {
    if (id == QLatin1String(hotkey.id)) {
      state_->press(hotkey.key);
    }
  }
}

}  // namespace tavori::portal

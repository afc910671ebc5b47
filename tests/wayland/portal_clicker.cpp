// Clicks through Tavori's own portal session and its libei pointer, at the
// points given, as a run's worker does, but with no pointer position: on a
// desktop that casts no screen (headless KWin) the program itself cannot
// record a point, nor click (its mouse admits no click while it cannot see
// the pointer for the corner stop), and this is how its pointer path is seen
// to land there.
//   portal_clicker [--gap SECONDS] X,Y...
// Prints "note <text>" for each status, "session <handle>" once access is
// granted, "clicked X Y" after each click and "error <text>" when a click is
// refused; the status is 0 when every click was made.
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/portal/ei_pointer.h"
#include "platform/portal/session.h"
#include "platform/portal/state.h"

namespace {

using tavori::ScreenPos;

struct Request {
  double gap_seconds = 0.1;
  std::vector<ScreenPos> points;
};

Request read_request(const QStringList& arguments) {
  Request request;
  for (int i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--gap") && i + 1 < arguments.size()) {
      request.gap_seconds = arguments[++i].toDouble();
      continue;
    }
    const QStringList xy = arguments[i].split(',');
    if (xy.size() == 2) {
      request.points.push_back({xy[0].toInt(), xy[1].toInt()});
    }
  }
  return request;
}

void say(const char* kind, const std::string& text) {
  std::printf("%s %s\n", kind, text.c_str());
  std::fflush(stdout);
}

// What the program's mouse does once it has admitted a click: a session the
// desktop ended refuses it with the desktop's reason.
void click_by_ei(const tavori::portal::State& state, ScreenPos target) {
  static_cast<void>(state.session_for_input());
  const std::shared_ptr<tavori::portal::EiPointer> ei = state.ei_pointer();
  if (!ei) {
    throw std::runtime_error("the desktop gave no libei pointer");
  }
  ei->move_to(target);
  ei->left_click();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const Request request = read_request(QCoreApplication::arguments());
  std::thread worker;
  int status = 1;
  auto state = std::make_shared<tavori::portal::State>();
  tavori::portal::Session session(state, [&worker](const std::string& note) {
    say("note", note);
    if (note.starts_with("错误") && !worker.joinable()) {
      QCoreApplication::quit();  // no access, and none will come
    }
  });

  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    try {
      say("session", state->session_for_input().toStdString());
    } catch (const std::exception&) {
      return;  // not granted yet; a refusal or failure comes as a note
    }
    poll.stop();
    worker = std::thread([&] {
      try {
        for (const ScreenPos point : request.points) {
          click_by_ei(*state, point);
          say("clicked", std::to_string(point.x) + " " + std::to_string(point.y));
          std::this_thread::sleep_for(std::chrono::duration<double>(request.gap_seconds));
        }
        status = 0;
      } catch (const std::exception& error) {
        say("error", error.what());
      }
      QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
  });
  poll.start(20);
  QTimer::singleShot(std::chrono::seconds(30), &application, [&] {
    if (!worker.joinable()) {
      say("error", "no access within 30 s");
      QCoreApplication::quit();
    }
  });
  session.begin();
  QCoreApplication::exec();
  if (worker.joinable()) {
    worker.join();
  }
  return status;
}

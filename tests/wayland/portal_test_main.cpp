// The main of the Wayland test programs that need the portal session: Qt's
// event loop runs on the main thread, where the session's conversation with
// the portals happens, and the tests run on a thread of their own once the
// desktop granted the session, as the program's worker clicks while its UI
// thread runs the loop. The consent dialogs are answered by desktop_hand.py
// ($DESKTOP_HAND), started here beside the session.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "platform/portal/session.h"
#include "platform/portal/state.h"
#include "tests/support/child_process.h"
#include "tests/wayland/granted_portal.h"

namespace tavori::portal::testing {

namespace {

std::shared_ptr<State> the_state;

bool granted(const State& state) {
  try {
    static_cast<void>(state.session_for_input());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::shared_ptr<State> granted_state() {
  return the_state;
}

}  // namespace tavori::portal::testing

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  using tavori::portal::testing::the_state;
  ::testing::InitGoogleTest(&argc, argv);
  // A helper that ended must not end this program when it is written to.
  std::signal(SIGPIPE, SIG_IGN);
  QCoreApplication application(argc, argv);
  const char* hand_path = std::getenv("DESKTOP_HAND");
  if (hand_path == nullptr) {
    std::fprintf(stderr, "DESKTOP_HAND is not set\n");
    return 2;
  }

  the_state = std::make_shared<tavori::portal::State>();
  tavori::portal::Session session(the_state, [](const std::string& note) {
    std::fprintf(stderr, "portal: %s\n", note.c_str());
  });
  // Remote control only: the desktop asks about the shortcuts once per
  // program and session, and gnome-checks started Tavori, which bound them,
  // before this program.
  tavori::testing::ChildProcess consent({"python3", hand_path, "allow-remote-desktop"});

  int status = 1;
  std::thread tests;
  QTimer poll;
  const auto started = std::chrono::steady_clock::now();
  // The dialog closes as the desktop answers; the answer reaches the session
  // on this loop a moment later.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const std::optional<int> answered = consent.wait(0ms);
    if (answered && (!WIFEXITED(*answered) || WEXITSTATUS(*answered) != 0)) {
      std::fprintf(stderr, "no portal session: the hand ended with status %d\n",
                   WIFEXITED(*answered) ? WEXITSTATUS(*answered) : -1);
      QCoreApplication::exit(1);
      return;
    }
    if (!answered || !tavori::portal::testing::granted(*the_state)) {
      if (std::chrono::steady_clock::now() - started > 90s) {
        std::fprintf(stderr, "no portal session granted in 90 s\n");
        QCoreApplication::exit(1);
      }
      return;
    }
    poll.stop();
    tests = std::thread([&] {
      status = RUN_ALL_TESTS();
      QMetaObject::invokeMethod(
          &application, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
  });
  poll.start(50);
  session.begin();
  const int loop_status = QCoreApplication::exec();
  if (tests.joinable()) {
    tests.join();
    return status;
  }
  return loop_status;
}

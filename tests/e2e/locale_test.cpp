// Tavori started where the environment names no UTF-8 locale, as for root on
// a bare console or under `env -i`: the toolkit must find one already set and
// print nothing about it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/xvfb_server.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;
using Variables = std::vector<std::pair<std::string, std::string>>;

// An empty variable counts as unset for the C library.
Variables without_locale(Variables variables) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_NUMERIC", "LANG", "LANGUAGE"}) {
    bool named = false;
    for (const auto& variable : variables) {
      named = named || variable.first == name;
    }
    if (!named) {
      variables.emplace_back(name, "");
    }
  }
  return variables;
}

// Everything the program writes from its start until its window has shown.
std::vector<std::string> output_until_window_shows(const Variables& locale) {
  XvfbServer server;
  ChildProcess::Options options;
  options.environment = without_locale(locale);
  options.environment.emplace_back("DISPLAY", server.display());
  options.merge_stderr = true;
  ChildProcess tavori({TAVORI_PATH}, options);
  ChildProcess search({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tavori"},
                      {{{"DISPLAY", server.display()}}, false});
  EXPECT_TRUE(search.read_line(10s)) << "Tavori's window did not appear";
  tavori.send_signal(SIGTERM);
  std::vector<std::string> lines;
  while (auto line = tavori.read_line(5s)) {
    lines.push_back(*line);
  }
  return lines;
}

TEST(LocaleTest, NoLocaleWarningWithoutAUtf8Locale) {
  const Variables environments[] = {{}, {{"LANG", "C"}}, {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}};
  for (const Variables& locale : environments) {
    const auto lines = output_until_window_shows(locale);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find("locale"), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace tavori::testing

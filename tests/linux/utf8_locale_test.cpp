#include "platform/linux/utf8_locale.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace tavori::linux_desktop {
namespace {

using Environment = std::map<std::string, std::string>;

const char* const locale_variables[] = {"LC_ALL",      "LC_CTYPE",    "LC_COLLATE",
                                        "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC",
                                        "LC_TIME",     "LANG",        "LANGUAGE"};

void set_locale_environment(const Environment& environment) {
  for (const char* name : locale_variables) {
    unsetenv(name);
  }
  for (const auto& [name, value] : environment) {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

Environment locale_environment() {
  Environment environment;
  for (const char* name : locale_variables) {
    if (const char* value = std::getenv(name)) {
      environment[name] = value;
    }
  }
  return environment;
}

struct LocaleCase {
  const char* description;
  Environment before;
  // Nothing when the environment must stay as it was.
  std::optional<Environment> after;
};

// Only C.UTF-8 is sure to exist on every machine (glibc builds it in); a
// locale that is not installed stands for any other one.
const LocaleCase locale_cases[] = {
    {"no locale variables at all", {}, Environment{{"LC_CTYPE", "C.UTF-8"}}},
    {"LANG=C", {{"LANG", "C"}}, Environment{{"LANG", "C"}, {"LC_CTYPE", "C.UTF-8"}}},
    {"LC_ALL=C outranks a UTF-8 LC_CTYPE; its value stays for the other categories",
     {{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C.UTF-8"}},
     Environment{{"LANG", "C.UTF-8"},
                 {"LC_CTYPE", "C.UTF-8"},
                 {"LC_COLLATE", "C"},
                 {"LC_MESSAGES", "C"},
                 {"LC_MONETARY", "C"},
                 {"LC_NUMERIC", "C"},
                 {"LC_TIME", "C"}}},
    {"a locale that is not installed, where everything falls back to C",
     {{"LANG", "xx_YY.UTF-8"}},
     Environment{{"LANG", "xx_YY.UTF-8"}, {"LC_ALL", "C.UTF-8"}}},
    {"LANG=C.UTF-8 is left alone", {{"LANG", "C.UTF-8"}}, std::nullopt},
    {"LC_ALL=C.UTF-8 is left alone", {{"LC_ALL", "C.UTF-8"}, {"LANG", "C"}}, std::nullopt},
    {"a UTF-8 LC_CTYPE under LANG=C is left alone",
     {{"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}},
     std::nullopt},
};

TEST(Utf8LocaleTest, GivesUtf8CharactersWhereTheEnvironmentHasNoneAndKeepsTheRest) {
  for (const LocaleCase& locale_case : locale_cases) {
    SCOPED_TRACE(locale_case.description);
    set_locale_environment(locale_case.before);
    std::setlocale(LC_ALL, "C");

    ensure_utf8_locale();

    EXPECT_EQ(locale_environment(), locale_case.after.value_or(locale_case.before));
    // What the toolkit does as it starts, with the environment as it is now.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  }
}

}  // namespace
}  // namespace tavori::linux_desktop

#include "platform/linux/utf8_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

namespace tavori::linux_desktop {
namespace {

bool is_utf8(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf8";
}

}  // namespace

void ensure_utf8_locale() {
  // What the toolkit does first, and where it looks for the character set.
  if (std::setlocale(LC_ALL, "") == nullptr) {
    // A category names a locale that is not installed, so the whole process
    // stays in "C" anyway: make that C.UTF-8.
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "");
    return;
  }
  if (is_utf8(nl_langinfo(CODESET))) {
    return;
  }
  // LC_ALL outranks LC_CTYPE: hand its value to the other categories, so only
  // the character set changes.
  const char* all = std::getenv("LC_ALL");
  if (all != nullptr && *all != '\0') {
    for (const char* category :
         {"LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME"}) {
      setenv(category, all, 1);
    }
    unsetenv("LC_ALL");
  }
  setenv("LC_CTYPE", "C.UTF-8", 1);
  std::setlocale(LC_CTYPE, "");
}

}  // namespace tavori::linux_desktop

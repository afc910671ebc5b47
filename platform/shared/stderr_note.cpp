#include "platform/shared/stderr_note.h"

#include <cstdio>
#include <string>

namespace tavori {

// Built whole first: one write, so lines of two threads never interleave.
void note_on_stderr(std::string_view text) {
  std::string line = "tavori: ";
  line += text;
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace tavori

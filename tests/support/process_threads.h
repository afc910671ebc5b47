#pragma once

#include <dirent.h>

#include <set>
#include <string>

namespace tavori::testing {

// The ids of this process's threads as Linux lists them, to tell which ones a
// backend started or left behind.
inline std::set<std::string> process_thread_ids() {
  std::set<std::string> ids;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) {
    return ids;
  }
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') {
      ids.insert(entry->d_name);
    }
  }
  closedir(tasks);
  return ids;
}

}  // namespace tavori::testing

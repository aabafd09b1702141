/*
 * Makes uniquely named folders under TMPDIR, or under /tmp when that is unset or empty, and
 * deletes whole trees without reporting failures.
 */
#include "os/TemporaryFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "os/Environment.h"

namespace os {

std::string MakeTemporaryFolder(const char* prefix) {
  std::string base = EnvironmentVariable("TMPDIR");
  if (base.empty()) base = "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string pattern = base + "/" + (prefix ? prefix : "") + "XXXXXX";
  // mkdtemp writes the unique letters over the X's in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data())) return std::string();
  return pattern;
}

void RemoveFolderTree(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace os

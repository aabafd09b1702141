/*
 * Reads and sets environment variables and finds the user's home folder; an unset variable and an
 * empty one both read as an empty string.
 */
#include "os/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace os {

std::string EnvironmentVariable(const char* name) {
  if (!name || !*name) return {};
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool SetEnvironmentVariable(const char* name, const char* value) {
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c)
    if (*c == '=') return false;
  // A null value stores an empty string and does not remove the variable.
  return setenv(name, value ? value : "", 1) == 0;
}

std::string HomeFolder() {
  std::string home = EnvironmentVariable("HOME");
  if (!home.empty()) return home;

  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no fixed limit, hence the fallback size.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace os

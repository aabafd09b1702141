#pragma once
// The process environment as the program reads it: settings handed in by the
// desktop session, the test harness or the user's shell.
#include <string>

namespace os {

// The value of an environment variable; empty when it is unset or empty, so
// the two read the same everywhere.
std::string EnvironmentVariable(const char* name);

// Sets an environment variable of this process (for libraries it starts
// later, such as the window system reading XSCREENSAVER_WINDOW); false when
// the name is empty or holds '=', or the value cannot be stored.
bool SetEnvironmentVariable(const char* name, const char* value);

// The user's home folder: $HOME, else the account's home from the user
// database; empty when neither is known.
std::string HomeFolder();

}  // namespace os

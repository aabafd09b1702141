#pragma once
// The process environment as the program reads it: settings handed in by the
// desktop session, the test harness or the user's shell.
#include <string>

namespace os {

// The value of an environment variable; empty when it is unset or empty, so
// the two read the same everywhere.
std::string EnvironmentVariable(const char* name);

// The user's home folder: $HOME, else the account's home from the user
// database; empty when neither is known.
std::string HomeFolder();

}  // namespace os

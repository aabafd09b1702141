#pragma once
// Subcommands of ovtool. Each source file registers its own with a static
// CSubcommand; main dispatches on the first argument.
#include <cstdio>

struct SSubcommand {
  const char* name;                   // "pack", "catalogue", ...
  const char* usage;                  // lines shown by "ovtool help"
  int (*run)(int argc, char** argv);  // argv[0] is the subcommand's name
};

class CSubcommand {
 public:
  CSubcommand(const char* name, const char* usage, int (*run)(int, char**));
};

// Writes "ovtool: FILE: WHAT" to standard error and returns the exit code 1.
int ToolError(const char* file, const char* what);
// Writes "ovtool: WHAT" and the usage of the subcommand, and returns 1.
int ToolUsage(const char* subcommand, const char* what);

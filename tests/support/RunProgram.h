#pragma once
// Runs a built program of the project with arguments, from a given folder,
// and collects its exit code, standard output and standard error.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

struct SProgramRun {
  int code = -1;  // exit code, -1 when the program did not exit normally
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// environment: assignments "NAME=value" set for the program only.
inline SProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& folder, const std::vector<std::string>& environment = {}) {
  const CTempDir capture;
  std::string command = "cd " + ShellQuote(folder) + " && env";
  for (const std::string& assignment : environment) command += " " + ShellQuote(assignment);
  command += " " + ShellQuote(program);
  for (const std::string& a : args) command += " " + ShellQuote(a);
  command += " >" + ShellQuote(capture / "out") + " 2>" + ShellQuote(capture / "err") + " </dev/null";
  const int status = std::system(command.c_str());
  SProgramRun run;
  run.code = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  run.out = ReadWholeFile(capture / "out");
  run.err = ReadWholeFile(capture / "err");
  return run;
}

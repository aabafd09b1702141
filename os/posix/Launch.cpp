#include "os/Launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace os {
namespace {

// A pipe whose two ends close when a program is started from this process,
// so the spawned child cannot hold it open by accident.
bool MakeClosingPipe(int (&fds)[2]) {
  return pipe2(fds, O_CLOEXEC) == 0;
}

void CloseBoth(int (&fds)[2]) {
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

bool LaunchProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // The program is started by an intermediate child that ends at once, so
  // the program is adopted by init and this process never has to wait for
  // it. The intermediate child reports through a pipe whether the start
  // worked.
  int status[2];
  if (!MakeClosingPipe(status)) return false;
  const pid_t middle = fork();
  if (middle < 0) {
    CloseBoth(status);
    return false;
  }
  if (middle == 0) {
    close(status[0]);
    // A new session: the program does not end with this one's terminal.
    setsid();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    pid_t child = 0;
    const int error = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    const char result = error == 0 ? 1 : 0;
    ssize_t written = write(status[1], &result, 1);
    (void)written;
    _exit(0);
  }
  close(status[1]);
  char result = 0;
  ssize_t got = -1;
  do {
    got = read(status[0], &result, 1);
  } while (got < 0 && errno == EINTR);
  close(status[0]);
  int ended = 0;
  while (waitpid(middle, &ended, 0) < 0 && errno == EINTR) {
  }
  return got == 1 && result == 1;
}

bool OpenDocument(const std::string& pathOrUrl) {
  if (pathOrUrl.empty()) return false;
  return LaunchProgram({"xdg-open", pathOrUrl});
}

const char* ProgramSuffix() {
  return "";
}

}  // namespace os

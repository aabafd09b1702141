#pragma once
// An X server of the test's own (Xvfb on a free display number), for tests
// that press keys, move the pointer or cover the screen, which would disturb
// the tests that share the test command's display.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

// A private X server on a free display number, stopped at the end. It does
// not reset when its last client leaves: a client connecting during a reset
// would be turned away.
class CPrivateServer {
 public:
  explicit CPrivateServer(const char* screen = "640x480x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buffer[32] = {};
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof buffer) - 1) {
      const ssize_t n = read(fds[0], buffer + got, sizeof buffer - 1 - got);
      if (n <= 0) break;
      got += n;
      if (std::strchr(buffer, '\n')) break;
    }
    close(fds[0]);
    if (got > 0) m_display = ":" + std::string(buffer, std::strcspn(buffer, "\n"));
  }
  ~CPrivateServer() { Stop(SIGTERM); }
  CPrivateServer(const CPrivateServer&) = delete;
  CPrivateServer& operator=(const CPrivateServer&) = delete;
  // Ends the server now, with the signal given (SIGKILL: as if it crashed).
  void Stop(int signal) {
    if (m_pid <= 0) return;
    kill(m_pid, signal);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  const std::string& Display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

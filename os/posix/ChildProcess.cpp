/*
 * Runs one child process at a time, tracked by m_pid, where zero or less means there is none to
 * act on. Start ends an earlier child before spawning, Poll collects the ending without blocking,
 * and Stop sends SIGTERM before it resorts to SIGKILL. Once Poll or Stop has reaped the child,
 * m_pid returns to 0, so this object cannot signal a process number that the system has since
 * reused.
 */
#include "os/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>

extern char** environ;

namespace os {
namespace {

SChildEnding EndingOf(int status) {
  SChildEnding ending;
  if (WIFEXITED(status)) {
    ending.exited = true;
    ending.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    ending.signal = WTERMSIG(status);
  }
  return ending;
}

void SleepMilliseconds(long ms) {
  // 1500 ms becomes 1 s and 500000000 ns. An interrupted nanosleep stores the time left in wait,
  // so the loop sleeps only the remainder.
  timespec wait{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace

CChildProcess::~CChildProcess() {
  Stop();
}

bool CChildProcess::Start(const std::vector<std::string>& argv) {
  Stop();
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow the strings of argv, which must stay unchanged until posix_spawn returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The child starts with the default signal dispositions and mask, whatever
  // this process set for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, args[0], nullptr, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return false;
  m_pid = pid;
  return true;
}

bool CChildProcess::Poll(SChildEnding& ending) {
  if (m_pid <= 0) return false;
  int status = 0;
  const pid_t done = waitpid(m_pid, &status, WNOHANG);
  if (done == 0) return false;
  if (done < 0) {
    // Not our child any longer (reaped elsewhere): it ended, how is unknown.
    ending = SChildEnding{};
  } else {
    ending = EndingOf(status);
  }
  m_pid = 0;
  return true;
}

void CChildProcess::Stop(int graceMs) {
  if (m_pid <= 0) return;
  kill(m_pid, SIGCONT);  // a held child could not end
  kill(m_pid, SIGTERM);
  SChildEnding ending;
  // With graceMs 25 the child is polled with waited at 0, 10 and 20; with 0 or less SIGKILL
  // follows at once.
  for (int waited = 0; waited < graceMs; waited += 10) {
    if (Poll(ending)) return;
    SleepMilliseconds(10);
  }
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  m_pid = 0;
}

bool CChildProcess::Suspend() {
  return m_pid > 0 && kill(m_pid, SIGSTOP) == 0;
}

bool CChildProcess::Resume() {
  return m_pid > 0 && kill(m_pid, SIGCONT) == 0;
}

}  // namespace os

#pragma once
// A program this process starts and looks after: it sees the child end
// (with its exit code or the signal that ended it), can hold it still and
// let it go on, and stops it. Unlike a launch (os/Launch.h) the child is
// waited for, so it never lingers as a zombie. No shell reads the arguments.
#include <string>
#include <vector>

namespace os {

// How a child ended.
struct SChildEnding {
  bool exited = false;  // it returned from main or called exit
  int code = 0;         // its exit code, when it exited
  int signal = 0;       // the signal that ended it, when it did not exit
};

class CChildProcess {
 public:
  CChildProcess() = default;
  // Stops a child that still runs.
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  // Starts argv[0] (a path) with the arguments as given; a child that still
  // runs is stopped first. False when argv is empty or the program cannot be
  // started.
  bool Start(const std::vector<std::string>& argv);
  // True while the child has not been seen to end.
  bool IsRunning() const { return m_pid > 0; }
  // Looks without waiting whether the child ended; true once, with how.
  bool Poll(SChildEnding& ending);
  // Asks the child to end (SIGTERM), waits up to graceMs for it, then ends
  // it (SIGKILL). Harmless when none runs.
  void Stop(int graceMs = 3000);
  // Holds the child still (SIGSTOP) and lets it go on (SIGCONT).
  bool Suspend();
  bool Resume();
  int Pid() const { return m_pid; }

 private:
  int m_pid = 0;
};

}  // namespace os

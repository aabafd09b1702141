#pragma once
// Starts the built Emberlyn as a child process with an environment of the
// test's choosing, standard error going to a file, and waits for it with a
// time limit.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class CProgramRun {
 public:
  // Environment changes: a value replaces the variable, none removes it.
  using Changes = std::map<std::string, std::optional<std::string>>;

  CProgramRun() = default;
  CProgramRun(const CProgramRun&) = delete;
  CProgramRun& operator=(const CProgramRun&) = delete;
  ~CProgramRun() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }

  bool Start(const std::string& program, const std::vector<std::string>& args, const Changes& changes,
             const std::string& workFolder, const std::string& stderrPath) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (!changes.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
      if (value) env.push_back(name + "=" + *value);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());

    m_pid = fork();
    if (m_pid < 0) return false;
    if (m_pid == 0) {
      std::vector<char*> cargv, cenv;
      for (std::string& a : argv) cargv.push_back(a.data());
      cargv.push_back(nullptr);
      for (std::string& e : env) cenv.push_back(e.data());
      cenv.push_back(nullptr);
      if (chdir(workFolder.c_str()) != 0) _exit(126);
      if (!freopen(stderrPath.c_str(), "w", stderr)) _exit(126);
      execve(program.c_str(), cargv.data(), cenv.data());
      _exit(127);
    }
    return true;
  }

  pid_t Pid() const { return m_pid; }

  // The exit code, -1 when the time ran out (the child is then killed), or
  // 128 + the signal that ended it.
  int Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_pid > 0) {
      int status = 0;
      const pid_t done = waitpid(m_pid, &status, WNOHANG);
      if (done == m_pid) {
        m_pid = 0;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -2;
      }
      if (std::chrono::steady_clock::now() > end) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -3;
  }

  bool Signal(int signal) { return m_pid > 0 && kill(m_pid, signal) == 0; }

 private:
  pid_t m_pid = 0;
};

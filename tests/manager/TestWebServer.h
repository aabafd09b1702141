/*
 * Runs a Python script as a child process that lives as long as the object. Start spawns it, waits
 * for its port file and publishes the address in the environment, so code that reads the variable
 * has to run after Start. Requests reads the log afresh on each call.
 */
#pragma once
// The tests' web server (tests/manager/http_server.py) on a free port of
// 127.0.0.1 for one test, with TAVRIN_WEB_SERVER pointing at it; the requests
// it saw, one "PATH<TAB>AGENT" line each.
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

#ifndef OV_TEST_SOURCE_DIR
#error OV_TEST_SOURCE_DIR names the source tree
#endif

class CTestWebServer {
 public:
  // False when the server did not start.
  bool Start(const std::string& folder) {
    const std::string script = std::string(OV_TEST_SOURCE_DIR) + "/tests/manager/http_server.py";
    const std::string port = folder + "/port";
    m_log = folder + "/requests";
    std::vector<std::string> argv = {"python3", script, port, m_log};
    // These pointers refer to the strings in argv, which must stay unchanged until the spawn; the
    // list ends with a null pointer.
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawnp(&m_pid, "python3", nullptr, nullptr, args.data(), environ) != 0) return false;
    // The port file signals readiness; 1000 waits of 10 ms allow about ten seconds.
    for (int i = 0; i < 1000 && !std::filesystem::exists(port); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!std::filesystem::exists(port)) return false;
    setenv("TAVRIN_WEB_SERVER", ("127.0.0.1:" + ReadWholeFile(port)).c_str(), 1);
    return true;
  }
  ~CTestWebServer() {
    // Without a started child the id is 0, and kill with 0 would signal the test's own process
    // group.
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }

  std::vector<std::string> Requests() const {
    std::vector<std::string> paths;
    const std::string text = ReadWholeFile(m_log);
    size_t start = 0;
    // A last line without its newline is left out.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      paths.push_back(text.substr(start, end - start));
    return paths;
  }

 private:
  pid_t m_pid = 0;
  std::string m_log;
};

#pragma once
// A virtual X server of the test's own, so that a theme drawn by the test
// covers no window of a test running beside it on the shared display (a
// covered wallpaper pauses). Start picks a free display number, waits for
// its socket and makes it DISPLAY for this process; the server ends with the
// object.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/TempDir.h"

class CPrivateDisplay {
 public:
  CPrivateDisplay() = default;
  CPrivateDisplay(const CPrivateDisplay&) = delete;
  CPrivateDisplay& operator=(const CPrivateDisplay&) = delete;
  ~CPrivateDisplay() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      const std::string wait = "while kill -0 " + std::to_string(m_pid) + " 2>/dev/null; do sleep 0.05; done";
      std::system(wait.c_str());
    }
  }

  // The display's name (":N"), or empty when no server could be started.
  std::string Start(const char* screen) {
    for (int number = 140; number < 240 && m_pid <= 0; ++number) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      const std::string pidFile = m_dir / "pid";
      const std::string command = "Xvfb :" + std::to_string(number) + " -screen 0 " + screen +
                                  " -nolisten tcp >/dev/null 2>&1 & echo $! >" + pidFile;
      if (std::system(command.c_str()) != 0) return "";
      m_pid = std::atoi(ReadWholeFile(pidFile).c_str());
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Another test may have taken the number a moment earlier: its server
      // then holds the lock and ours ends at once.
      if (!std::filesystem::exists(socket) || kill(m_pid, 0) != 0) {
        m_pid = -1;
        continue;
      }
      m_name = ":" + std::to_string(number);
      setenv("DISPLAY", m_name.c_str(), 1);
    }
    return m_name;
  }

 private:
  CTempDir m_dir;
  int m_pid = -1;
  std::string m_name;
};

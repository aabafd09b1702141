#pragma once
// The time a piece of a frame takes, on the process's CPU (every thread of
// it) and on the wall, summed over the frames measured.
#include <chrono>
#include <ctime>

struct STimes {
  double cpu = 0.0;   // seconds of the process's CPU
  double wall = 0.0;  // seconds of the clock on the wall
};

class CStopwatch {
 public:
  void Start() {
    m_cpu = std::clock();
    m_wall = std::chrono::steady_clock::now();
  }
  // Adds the time since Start.
  void AddTo(STimes& times) const {
    times.cpu += static_cast<double>(std::clock() - m_cpu) / CLOCKS_PER_SEC;
    times.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count();
  }

 private:
  std::clock_t m_cpu = 0;
  std::chrono::steady_clock::time_point m_wall;
};

#include "engine/core/Timer.h"

#include "os/Clock.h"

int64_t CPerformanceClock::Counter() const {
  return os::PerformanceCounter();
}

int64_t CPerformanceClock::Frequency() const {
  return os::PerformanceFrequency();
}

namespace {
const CPerformanceClock g_performanceClock;
}  // namespace

void CTimer::SetClockSource(const CClockSource* source) {
  m_source = source;
}

const CClockSource& CTimer::Source() const {
  return m_source ? *m_source : g_performanceClock;
}

void CTimer::Initialise() {
  m_time = 0.0;
  m_frameTime = 0.0f;
  m_frequency = Source().Frequency();
  m_lastCount = Source().Counter();
}

void CTimer::Update(const float* speed) {
  const int64_t counter = Source().Counter();
  // Both values are taken as unsigned 64-bit numbers and divided in floating
  // point. A timer that was never initialised (frequency 0) measures nothing
  // instead of dividing by zero.
  const uint64_t elapsed = static_cast<uint64_t>(counter) - static_cast<uint64_t>(m_lastCount);
  const uint64_t frequency = static_cast<uint64_t>(m_frequency);
  const double delta = frequency ? static_cast<double>(elapsed) / static_cast<double>(frequency) : 0.0;
  m_lastCount = counter;

  m_time += delta;
  const double clamped = delta < kMaxFrameTime ? delta : static_cast<double>(kMaxFrameTime);
  m_frameTime = static_cast<float>(clamped * static_cast<double>(speed ? *speed : 1.0f));
}

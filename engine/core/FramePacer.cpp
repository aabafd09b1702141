#include "engine/core/FramePacer.h"

namespace {
const CPerformanceClock g_performanceClock;
}  // namespace

void CFramePacer::SetClockSource(const CClockSource* source) {
  m_source = source;
  Reset();
}

const CClockSource& CFramePacer::Source() const {
  return m_source ? *m_source : g_performanceClock;
}

void CFramePacer::Reset() {
  m_rate = 0;
  m_origin = 0;
  m_index = 0;
}

int64_t CFramePacer::Deadline() const {
  // origin + index * frequency / rate, split so that the product cannot
  // overflow however long the series runs.
  const int64_t frequency = Source().Frequency();
  const int64_t whole = m_index / m_rate;
  const int64_t part = m_index % m_rate;
  return m_origin + whole * frequency + part * frequency / m_rate;
}

int64_t CFramePacer::CountsUntilDue(int32_t maxFps) const {
  if (maxFps <= 0 || m_rate != maxFps || m_index == 0) return 0;
  const int64_t wait = Deadline() - Source().Counter();
  return wait > 0 ? wait : 0;
}

int32_t CFramePacer::MillisecondsUntilDue(int32_t maxFps) const {
  const int64_t counts = CountsUntilDue(maxFps);
  if (counts <= 0) return 0;
  const int64_t frequency = Source().Frequency();
  if (frequency <= 0) return 0;
  const int64_t ms = (counts * 1000 + frequency - 1) / frequency;
  return ms > 1000000 ? 1000000 : static_cast<int32_t>(ms);
}

void CFramePacer::FrameStarted(int32_t maxFps) {
  if (maxFps <= 0 || Source().Frequency() <= 0) {
    Reset();
    return;
  }
  const int64_t now = Source().Counter();
  if (m_rate == maxFps && m_index > 0) {
    ++m_index;
    // When the next frame would be due already, the loop fell behind by a
    // whole period or more (a long frame, a pause): a new series starts.
    if (Deadline() > now) return;
  }
  m_rate = maxFps;
  m_origin = now;
  m_index = 1;
}

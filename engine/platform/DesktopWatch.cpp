/*
 * Decides between frames whether the desktop must be looked at again, and reports what the look
 * changed. Update returns early until MillisecondsUntilLook gives 0, then reads the state and the
 * window's rectangle from the source, judges them with JudgeVisibility and compares the result
 * with the last one. Events that come too early are remembered in m_pending, which also shortens
 * the wait.
 */
#include "engine/platform/DesktopWatch.h"

#include <algorithm>

namespace {

bool SameMonitors(const os::SDesktopState& a, const os::SDesktopState& b) {
  if (a.monitorCount != b.monitorCount) return false;
  for (int32_t i = 0; i < a.monitorCount && i < os::kMaxMonitors; ++i) {
    const os::SWindowRect& x = a.monitors[i];
    const os::SWindowRect& y = b.monitors[i];
    if (x.x != y.x || x.y != y.y || x.width != y.width || x.height != y.height) return false;
  }
  return true;
}

}  // namespace

uint32_t CDesktopWatch::MillisecondsUntilLook(uint32_t nowMs) const {
  if (!m_looked) return 0;
  // Unsigned difference: right across the tick count's wrap.
  const uint32_t since = nowMs - m_lastLookMs;
  // 20 ms after the last look the answer is 30 with an event pending and 480 without.
  const uint32_t interval = m_pending ? kEventIntervalMs : kCheckIntervalMs;
  return since >= interval ? 0 : interval - since;
}

// A pause that was in force is dropped without a resume bit, since the next Update compares
// against nothing paused.
void CDesktopWatch::Reset() {
  m_looked = false;
  m_pending = false;
  m_lastLookMs = 0;
  m_state = os::SDesktopState{};
  m_window = {0, 0, 0, 0};
  m_visibility = {false, false};
}

uint32_t CDesktopWatch::Update(uint32_t nowMs, bool changed, bool pauseCovered, bool pauseMusic,
                               IDesktopSource& source) {
  if (changed) m_pending = true;
  if (m_looked && MillisecondsUntilLook(nowMs) > 0) return None_;
  // Both flags are read here because the lines below overwrite them; the first look needs the
  // windows even without an event.
  const bool withWindows = m_pending || !m_looked;
  m_pending = false;
  const os::SDesktopState before = m_state;
  const bool first = !m_looked;
  m_looked = true;
  m_lastLookMs = nowMs;

  // An unknown state pauses nothing, so a failed read resumes whatever was paused.
  if (!source.ReadDesktop(withWindows, m_state)) m_state.known = false;
  os::SWindowRect window{};
  if (source.ReadWindowRect(window)) m_window = window;

  const SVisibility was = m_visibility;
  m_visibility = JudgeVisibility(m_state, m_window, pauseCovered, pauseMusic);

  uint32_t changes = None_;
  if (m_visibility.drawingPaused != was.drawingPaused)
    changes |= m_visibility.drawingPaused ? DrawingPaused_ : DrawingResumed_;
  if (m_visibility.musicPaused != was.musicPaused)
    changes |= m_visibility.musicPaused ? MusicPaused_ : MusicResumed_;
  // The first look tells of the monitors too: they may have changed since the
  // window took the desktop's size at its creation.
  if (m_state.known && (first || !SameMonitors(before, m_state))) changes |= MonitorsChanged_;
  return changes;
}

// Two monitors, 1920x1080 at 0,0 and 1280x1024 at 1920,0, give 3200x1080 at 0,0. bounds is left
// alone when the result is false.
bool CDesktopWatch::GetMonitorBounds(os::SWindowRect& bounds) const {
  const int32_t count = std::clamp(m_state.monitorCount, 0, os::kMaxMonitors);
  if (!m_state.known || count == 0) return false;
  int64_t left = m_state.monitors[0].x;
  int64_t top = m_state.monitors[0].y;
  int64_t right = left + m_state.monitors[0].width;
  int64_t bottom = top + m_state.monitors[0].height;
  for (int32_t i = 1; i < count; ++i) {
    const os::SWindowRect& m = m_state.monitors[i];
    left = std::min<int64_t>(left, m.x);
    top = std::min<int64_t>(top, m.y);
    right = std::max<int64_t>(right, int64_t{m.x} + m.width);
    bottom = std::max<int64_t>(bottom, int64_t{m.y} + m.height);
  }
  bounds = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
            static_cast<int32_t>(bottom - top)};
  return true;
}

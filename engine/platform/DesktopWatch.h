#pragma once
// Keeps the wallpaper's view of the desktop up to date between frames and
// says when drawing and the soundtrack pause and resume and when the
// monitors changed. The desktop's state is read again soon after an event
// told of a change (a burst of events, a window dragged, gives one look per
// kEventIntervalMs), and otherwise every kCheckIntervalMs (the monitors'
// power has no event of its own); the rules are those of
// DesktopVisibility.h. The clock and the state's source are handed in.
#include <cstdint>

#include "engine/platform/DesktopVisibility.h"
#include "os/Desktop.h"

// Where the watch reads the desktop from: the window system, or a test's
// own state.
class IDesktopSource {
 public:
  virtual ~IDesktopSource() = default;
  // The desktop's state (os::IWindowSystem::GetDesktopState); false when it
  // cannot be told.
  virtual bool ReadDesktop(bool withWindows, os::SDesktopState& state) = 0;
  // The wallpaper window's rectangle on the root window.
  virtual bool ReadWindowRect(os::SWindowRect& rect) = 0;
};

class CDesktopWatch {
 public:
  // The longest time between two looks when no event comes.
  static constexpr uint32_t kCheckIntervalMs = 500;
  // The shortest time between two looks after events.
  static constexpr uint32_t kEventIntervalMs = 50;

  // What an Update found changed, as bits.
  enum EChange : uint32_t {
    None_ = 0,
    DrawingPaused_ = 1,
    DrawingResumed_ = 2,
    MusicPaused_ = 4,
    MusicResumed_ = 8,
    MonitorsChanged_ = 16,
  };

  CDesktopWatch() = default;

  // Forgets everything: the next Update reads the whole state and nothing
  // is paused.
  void Reset();

  // One look between frames at nowMs (a millisecond tick count, which may
  // wrap). changed: an event told of a change, so the windows are read
  // again once kEventIntervalMs have passed since the last look; without one
  // the state is read when kCheckIntervalMs have passed, the windows kept as
  // they were. pauseCovered and pauseMusic are the user's switches. Returns
  // the EChange bits.
  uint32_t Update(uint32_t nowMs, bool changed, bool pauseCovered, bool pauseMusic, IDesktopSource& source);
  // Milliseconds from nowMs until the next look is due (0 when it is due):
  // the longest a paused loop may sleep.
  uint32_t MillisecondsUntilLook(uint32_t nowMs) const;

  bool IsDrawingPaused() const { return m_visibility.drawingPaused; }
  bool IsMusicPaused() const { return m_visibility.musicPaused; }
  const os::SDesktopState& GetState() const { return m_state; }
  const os::SWindowRect& GetWindowRect() const { return m_window; }
  // The rectangle around every monitor; false when no monitor is listed.
  bool GetMonitorBounds(os::SWindowRect& bounds) const;

 private:
  bool m_looked = false;
  bool m_pending = false;  // an event came since the last look
  uint32_t m_lastLookMs = 0;
  os::SDesktopState m_state{};
  os::SWindowRect m_window{0, 0, 0, 0};
  SVisibility m_visibility{false, false};
};

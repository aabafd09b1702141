#pragma once
// Holds the frame loop to a highest frame rate. Frames are due on absolute
// deadlines (origin + n / rate), so a late wake-up never pushes the later
// frames back and the rate does not drift; a frame that starts more than a
// whole period late starts a new series from its own time instead of letting
// the missed frames follow in a burst.
#include <cstdint>

#include "engine/core/Timer.h"

class CFramePacer {
 public:
  CFramePacer() = default;

  // Reads the counter through source from now on; none returns to the
  // performance counter. The source is not owned and must outlive the pacer.
  void SetClockSource(const CClockSource* source);

  // The next frame is due at once, whatever the rate.
  void Reset();

  // Counts of the clock until the next frame may start at maxFps frames a
  // second; 0 when it is due (always 0 for maxFps 0 or below: no limit).
  int64_t CountsUntilDue(int32_t maxFps) const;
  // The same in whole milliseconds, rounded up, so that a sleep of that long
  // never wakes before the deadline.
  int32_t MillisecondsUntilDue(int32_t maxFps) const;

  // A frame starts now: the deadline moves on by one period.
  void FrameStarted(int32_t maxFps);

 private:
  const CClockSource& Source() const;
  // The deadline of frame m_index of the series that began at m_origin.
  int64_t Deadline() const;

  const CClockSource* m_source = nullptr;
  int32_t m_rate = 0;    // the rate of the current series; 0 none yet
  int64_t m_origin = 0;  // counter value of the series' first frame
  int64_t m_index = 0;   // frames of the series started so far
};

#pragma once
// The engine's frame timer: real time from the high-resolution counter, and the
// clamped, speed-scaled frame time that every animation uses.
#include <cstdint>

// Where the timer reads its counter from. The default reads the platform's
// monotonic counter; tests hand in a clock of their own.
class CClockSource {
 public:
  virtual ~CClockSource() = default;
  virtual int64_t Counter() const = 0;    // counts
  virtual int64_t Frequency() const = 0;  // counts per second
};

// The platform's performance counter.
class CPerformanceClock final : public CClockSource {
 public:
  int64_t Counter() const override;
  int64_t Frequency() const override;
};

class CTimer {
 public:
  // The longest frame an animation sees, in seconds (before the speed).
  static constexpr float kMaxFrameTime = 0.1f;

  CTimer() = default;

  // Reads the counter through source from now on; none returns to the
  // performance counter. The source is not owned and must outlive the timer.
  void SetClockSource(const CClockSource* source);

  // Clears time and frame time, reads the frequency and the counter.
  void Initialise();
  // Takes the duration since the previous update: time grows by it unclamped,
  // the frame time is min(duration, 0.1) times *speed (1 when speed is none).
  void Update(const float* speed);

  float GetTime() const { return static_cast<float>(m_time); }
  float GetFrameTime() const { return m_frameTime; }

 private:
  const CClockSource& Source() const;

  int64_t m_frequency = 0;
  int64_t m_lastCount = 0;
  // Summed in double: a float sum stops moving after some days of frames
  // (at 60 frames a second after about six days), and a wallpaper runs for days.
  double m_time = 0.0;
  float m_frameTime = 0.0f;
  const CClockSource* m_source = nullptr;
};

#pragma once
// The hearth scene, the theme's content: the room, the chair, the hearth's
// fire and pre-modelled shadows, the wall clock whose two hands follow the
// local time, the sparkles and the flame, and the soundtrack. It places
// everything once; the engine's managers then keep it up to date and draw
// it. Per pass of the main loop the scene only turns the clock hands and,
// in a screensaver run, watches for the input that ends the run.
#include <cstdint>

#include "os/Clock.h"

class CEngine;
class CCameraManager;

// The two hands' angles (radians about the model's Y axis) at a local time:
// the hour hand in whole-hour steps, the minute hand by one 3600th of a turn
// every second.
void ClockHandAngles(const os::SLocalTime& time, float& hourAngle, float& minuteAngle);

class CScene {
 public:
  static constexpr int kPathSize = 258;
  static constexpr const char* kSoundtrack = "Data\\Music\\soundtrack.mp3";
  // "HH:MM:SS": the clock shows that time for the whole run instead of the
  // local time (for pictures and tests that must not depend on the hour).
  static constexpr const char* kHeldTimeVariable = "EMBERLYN_LOCAL_TIME";

  CScene() = default;
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;

  // Registers the scene's variables, places the camera, the models and the
  // particle systems, and starts the soundtrack.
  void Create(CEngine* engine, bool screensaver, bool silent);
  // Once per pass of the main loop, after the engine's frame.
  void UpdateClock();
  // Issues "exit" when the chosen input ends a screensaver run.
  void CheckExitEvents();
  // Gives the scene's camera back; harmless when never created.
  void Destroy();

  // The clock shows this time from now on instead of the local time.
  void HoldClock(const os::SLocalTime& time);
  // The music file to play: none when the run is silent or muted.
  const char* GetSoundtrackName() const;

  int GetCamera() const { return m_cameraIndex; }
  int GetHourHand() const { return m_hourHand; }
  int GetMinuteHand() const { return m_minuteHand; }

 private:
  CEngine* m_engine = nullptr;
  bool m_mute = false;
  bool m_playOriginal = true;
  char m_userSoundtrackPath[kPathSize] = {0};
  int32_t m_exitOn = 3;
  CCameraManager* m_cameras = nullptr;
  int32_t m_cameraIndex = -1;
  bool m_screensaver = false;
  bool m_silent = false;
  int32_t m_hourHand = -1;
  int32_t m_minuteHand = -1;

  bool m_clockHeld = false;
  os::SLocalTime m_heldTime{};
};

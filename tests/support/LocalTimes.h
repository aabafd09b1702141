#pragma once
// A local time of day for the scene's clock in tests.
#include "os/Clock.h"

inline os::SLocalTime At(int hour, int minute, int second) {
  os::SLocalTime time{};
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return time;
}

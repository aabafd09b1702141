#pragma once
// Clocks of the platform: a high-resolution counter, a millisecond tick count
// and the local time.
#include <cstdint>
#include <string>

namespace os {

// Monotonic counter and its frequency in counts per second.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();
// Milliseconds of the monotonic clock (wraps like a 32-bit tick count).
uint32_t TickCount();

struct SLocalTime {
  int year;
  int month;      // 1..12
  int day;        // 1..31
  int dayOfWeek;  // 0 = Sunday
  int hour;
  int minute;
  int second;
  int milliseconds;
};
SLocalTime LocalTime();
// Seconds since 1970-01-01 00:00 UTC by the system's wall clock.
int64_t WallClockSeconds();
// The local time of a moment of the wall clock, and the local zone's offset
// from UTC at that moment in minutes (east of Greenwich positive).
SLocalTime LocalTimeOf(int64_t seconds, int& utcOffsetMinutes);
// The local time as the C library's ctime text, without its final line feed
// ("Fri Dec 18 11:28:37 2026").
std::string CTimeText();

}  // namespace os

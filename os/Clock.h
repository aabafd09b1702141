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
// The local time as the C library's ctime text, without its final line feed
// ("Fri Dec 18 11:28:37 2026").
std::string CTimeText();

}  // namespace os

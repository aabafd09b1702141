/*
 * Reads the system clocks. The counter and the tick count come from the monotonic clock, so
 * setting the date does not disturb intervals, while the date functions follow the real-time
 * clock. LocalTime passes its seconds to LocalTimeOf and then adds the milliseconds, which whole
 * seconds cannot carry.
 */
#include "os/Clock.h"

#include <time.h>

namespace os {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

timespec Now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now;
}

}  // namespace

int64_t PerformanceCounter() {
  const timespec now = Now(CLOCK_MONOTONIC);
  return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

int64_t PerformanceFrequency() {
  return kNanosecondsPerSecond;
}

uint32_t TickCount() {
  const timespec now = Now(CLOCK_MONOTONIC);
  const int64_t milliseconds = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  return static_cast<uint32_t>(milliseconds);  // wraps after 49.7 days, as the tick count does
}

SLocalTime LocalTime() {
  const timespec now = Now(CLOCK_REALTIME);
  int offset = 0;
  SLocalTime result = LocalTimeOf(now.tv_sec, offset);
  result.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
  return result;
}

int64_t WallClockSeconds() {
  return static_cast<int64_t>(Now(CLOCK_REALTIME).tv_sec);
}

SLocalTime LocalTimeOf(int64_t seconds, int& utcOffsetMinutes) {
  tm local{};
  const time_t moment = static_cast<time_t>(seconds);
  localtime_r(&moment, &local);
  // tm_gmtoff is in seconds east of UTC, so 19800 gives 330 minutes and zones to the west give
  // negative values.
  utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  SLocalTime result{};
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.dayOfWeek = local.tm_wday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = local.tm_sec;
  return result;
}

std::string CTimeText() {
  const time_t now = time(nullptr);
  char buffer[64] = {};
  if (!ctime_r(&now, buffer)) return {};
  // ctime_r ends its text with a newline, which the loop below strips.
  std::string text = buffer;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace os

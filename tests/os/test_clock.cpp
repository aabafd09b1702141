/*
 * Checks the clock functions against each other and against plain limits, since a running clock
 * has no fixed values to expect. The first test reads the counter and the tick count, sleeps, and
 * compares how far each has moved; the others check the ranges of the local time's fields and the
 * layout of the time text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "os/Clock.h"

namespace {

TEST(Clock, CounterAndTickCountAdvanceTogether) {
  // The counter runs in nanoseconds, so dividing by 1000000 below gives milliseconds.
  EXPECT_EQ(os::PerformanceFrequency(), 1000000000);
  const int64_t counterBefore = os::PerformanceCounter();
  const uint32_t ticksBefore = os::TickCount();
  int64_t previous = counterBefore;
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = os::PerformanceCounter();
    ASSERT_GE(now, previous);
    previous = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int64_t counterElapsed = os::PerformanceCounter() - counterBefore;
  const uint32_t ticksElapsed = os::TickCount() - ticksBefore;  // unsigned: right across a wrap

  EXPECT_GE(counterElapsed, 50 * 1000000);
  EXPECT_GE(ticksElapsed, 50u);
  // Both come from one clock: milliseconds of the counter match the tick count.
  EXPECT_LE(ticksElapsed, static_cast<uint32_t>(counterElapsed / 1000000) + 2);
  // The two clocks are read one after the other and cut to whole milliseconds, hence the tolerance
  // of 2.
  EXPECT_GE(ticksElapsed + 2, static_cast<uint32_t>(counterElapsed / 1000000));
}

TEST(Clock, LocalTimeFieldsAreInRange) {
  const os::SLocalTime t = os::LocalTime();
  EXPECT_GE(t.year, 2024);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12) << t.month;
  EXPECT_TRUE(t.day >= 1 && t.day <= 31) << t.day;
  EXPECT_TRUE(t.dayOfWeek >= 0 && t.dayOfWeek <= 6) << t.dayOfWeek;
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23) << t.hour;
  EXPECT_TRUE(t.minute >= 0 && t.minute <= 59) << t.minute;
  // 60 is allowed for a leap second.
  EXPECT_TRUE(t.second >= 0 && t.second <= 60) << t.second;
  EXPECT_TRUE(t.milliseconds >= 0 && t.milliseconds <= 999) << t.milliseconds;
}

TEST(Clock, CTimeTextHasNoLineFeed) {
  const std::string text = os::CTimeText();
  // "Fri Dec 18 11:28:37 2026"
  ASSERT_EQ(text.size(), 24u) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text[3], ' ');
  EXPECT_EQ(text[13], ':');
  EXPECT_EQ(text.substr(20), std::to_string(os::LocalTime().year));
}

}  // namespace

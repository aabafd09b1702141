// The frame timer: real time unclamped, frame time clamped to 0.1 s and scaled
// by the engine speed.
#include <gtest/gtest.h>

#include "engine/core/Timer.h"

namespace {

// A clock whose counter the test moves by hand, 1000 counts per second.
class CFakeClock final : public CClockSource {
 public:
  int64_t Counter() const override { return count; }
  int64_t Frequency() const override { return frequency; }
  void Advance(double seconds) { count += static_cast<int64_t>(seconds * static_cast<double>(frequency)); }

  int64_t count = 5000000;
  int64_t frequency = 1000;
};

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timer_.SetClockSource(&clock_);
    timer_.Initialise();
  }
  CFakeClock clock_;
  CTimer timer_;
};

TEST_F(TimerTest, InitialiseStartsFromZero) {
  clock_.Advance(0.05);
  timer_.Update(nullptr);
  timer_.Initialise();
  EXPECT_FLOAT_EQ(timer_.GetTime(), 0.0f);
  EXPECT_FLOAT_EQ(timer_.GetFrameTime(), 0.0f);
  clock_.Advance(0.03);
  timer_.Update(nullptr);
  EXPECT_NEAR(timer_.GetTime(), 0.03f, 1e-6);
}

TEST_F(TimerTest, FrameTimeIsClampedThenScaledWhileTimeFollowsTheClock) {
  struct Case {
    float speed;
    double frame;
    float frameTime;
  };
  const Case cases[] = {
      {2.0f, 0.2, 0.2f},    // 0.1 clamped, times 2
      {1.0f, 0.05, 0.05f},  // under the clamp
      {1.0f, 0.1, 0.1f},    // at the clamp
      {0.5f, 3.0, 0.05f},   // a long stall
      {0.0f, 0.02, 0.0f},   // speed 0 freezes animation
  };
  float expectedTime = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    clock_.Advance(c.frame);
    timer_.Update(&c.speed);
    expectedTime += static_cast<float>(c.frame);
    EXPECT_NEAR(timer_.GetFrameTime(), c.frameTime, 1e-6);
    EXPECT_NEAR(timer_.GetTime(), expectedTime, 1e-5);
  }
}

TEST_F(TimerTest, MissingSpeedCountsAsOne) {
  clock_.Advance(0.04);
  timer_.Update(nullptr);
  EXPECT_NEAR(timer_.GetFrameTime(), 0.04f, 1e-6);
}

TEST_F(TimerTest, CounterAboveTheSignedRangeStillMeasures) {
  // Both values are unsigned 64-bit numbers: a counter that crosses the
  // signed limit gives the true difference.
  clock_.frequency = 1000000000;
  clock_.count = INT64_MAX - 50000000;  // 50 ms below the limit
  timer_.Initialise();
  clock_.count = static_cast<int64_t>(static_cast<uint64_t>(INT64_MAX) + 30000000u);
  const float speed = 1.0f;
  timer_.Update(&speed);
  EXPECT_NEAR(timer_.GetTime(), 0.08f, 1e-6);
  EXPECT_NEAR(timer_.GetFrameTime(), 0.08f, 1e-6);
}

TEST(TimerClockTest, PerformanceCounterAdvances) {
  CTimer timer;
  timer.Initialise();
  const float speed = 1.0f;
  float last = 0.0f;
  for (int i = 0; i < 1000 && timer.GetTime() <= last; ++i) timer.Update(&speed);
  EXPECT_GT(timer.GetTime(), 0.0f);
  EXPECT_LE(timer.GetFrameTime(), CTimer::kMaxFrameTime);
}

TEST_F(TimerTest, TimeKeepsMovingAfterDaysOfFrames) {
  // A week of frames at 60 a second, in one go, then a few more frames: the
  // sum must still grow by each frame's duration.
  clock_.frequency = 1000000;
  timer_.Initialise();
  clock_.Advance(7 * 24 * 3600.0);
  timer_.Update(nullptr);
  const float week = timer_.GetTime();
  for (int i = 0; i < 600; ++i) {
    clock_.Advance(1.0 / 60.0);
    timer_.Update(nullptr);
  }
  EXPECT_NEAR(timer_.GetTime() - week, 10.0f, 0.1f);
}

}  // namespace

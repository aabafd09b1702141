// The frame pacer: frames start on absolute deadlines at the highest rate, a
// late start pushes no later frame back, a stall starts a new series, and no
// limit means every frame is due at once.
#include <gtest/gtest.h>

#include "engine/core/FramePacer.h"

namespace {

// A nanosecond clock the test moves by hand.
class CManualClock final : public CClockSource {
 public:
  int64_t Counter() const override { return now; }
  int64_t Frequency() const override { return 1000000000; }
  int64_t now = 7000000000;
};

class FramePacerTest : public ::testing::Test {
 protected:
  void SetUp() override { pacer_.SetClockSource(&clock_); }
  // Runs the loop the way the engine does: sleep until due (plus the
  // lateness of the wake-up), start, count.
  int64_t RunFrames(int32_t fps, int frames, int64_t lateness) {
    const int64_t start = clock_.now;
    for (int i = 0; i < frames; ++i) {
      clock_.now += pacer_.CountsUntilDue(fps);
      EXPECT_EQ(pacer_.CountsUntilDue(fps), 0);
      pacer_.FrameStarted(fps);
      clock_.now += lateness;
    }
    return clock_.now - lateness - start;
  }
  CManualClock clock_;
  CFramePacer pacer_;
};

TEST_F(FramePacerTest, FirstFrameIsDueAtOnceAndTheNextAfterOnePeriod) {
  EXPECT_EQ(pacer_.CountsUntilDue(30), 0);
  pacer_.FrameStarted(30);
  EXPECT_EQ(pacer_.CountsUntilDue(30), 33333333);
  clock_.now += 33333332;
  EXPECT_EQ(pacer_.CountsUntilDue(30), 1);
  EXPECT_EQ(pacer_.MillisecondsUntilDue(30), 1);  // rounded up, never early
  clock_.now += 1;
  EXPECT_EQ(pacer_.CountsUntilDue(30), 0);
  EXPECT_EQ(pacer_.MillisecondsUntilDue(30), 0);
}

TEST_F(FramePacerTest, LateWakeUpsDoNotDrift) {
  // However late each wake-up comes (within a period), the deadlines stay
  // where the rate puts them: frame 10 x fps starts exactly ten seconds
  // after frame 0.
  struct SCase {
    int32_t fps;
    int64_t lateness;
  } cases[] = {{30, 5000000}, {30, 0}, {60, 16000000}, {7, 1}};
  for (const SCase& c : cases) {
    pacer_.Reset();
    EXPECT_EQ(RunFrames(c.fps, c.fps * 10 + 1, c.lateness), int64_t{10000000000})
        << c.fps << " fps, " << c.lateness << " ns late";
  }
}

TEST_F(FramePacerTest, AStallStartsANewSeriesInsteadOfABurst) {
  pacer_.FrameStarted(30);
  clock_.now += 2000000000;  // two seconds behind
  EXPECT_EQ(pacer_.CountsUntilDue(30), 0);
  pacer_.FrameStarted(30);
  // Only one frame is due at once; the next waits a whole period.
  EXPECT_EQ(pacer_.CountsUntilDue(30), 33333333);
}

TEST_F(FramePacerTest, NoLimitAndRateChanges) {
  // 0 and negative rates are no limit.
  for (int32_t fps : {0, -5}) {
    pacer_.FrameStarted(fps);
    EXPECT_EQ(pacer_.CountsUntilDue(fps), 0) << fps;
    EXPECT_EQ(pacer_.MillisecondsUntilDue(fps), 0) << fps;
  }
  // A new rate takes effect at once: the frame is due, then its own period.
  pacer_.FrameStarted(30);
  EXPECT_EQ(pacer_.CountsUntilDue(10), 0);
  pacer_.FrameStarted(10);
  EXPECT_EQ(pacer_.CountsUntilDue(10), 100000000);
  // Reset makes the next frame due now.
  pacer_.Reset();
  EXPECT_EQ(pacer_.CountsUntilDue(10), 0);
}

}  // namespace

// The platform's track player with an output that plays and with one that
// reaches nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "os/TrackPlayer.h"
#include "tests/os/OsTestSupport.h"
#include "tests/support/Tone.h"

namespace {

class TrackPlayerTest : public ostest::TempFolderTest {};

TEST_F(TrackPlayerTest, ATrackPlaysToItsEndUnlessNobodyCanHearIt) {
  const std::string mp3 = Root() + "/tone.mp3";
  if (!MakeToneMp3(mp3)) GTEST_SKIP() << "needs ffmpeg and lame for the fixture";
  struct SCase {
    const char* output;
    bool silent;
  };
  const SCase cases[] = {
      {"fakesink sync=true", false},
      // A description that does not parse leaves no output: the track is
      // held, since decoding it would cost a share of a core for nothing.
      {"no-such-element-here", true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.output);
    std::unique_ptr<os::ITrackPlayer> player = os::CreateTrackPlayer();
    if (!player) GTEST_SKIP() << "this build has no track player";
    char warning[256] = {};
    ASSERT_EQ(player->Create(c.output, warning), os::ITrackPlayer::Created_);
    EXPECT_EQ(warning[0] != 0, c.silent) << warning;
    ASSERT_TRUE(player->Load(mp3.c_str()));
    ASSERT_TRUE(player->Play());
    EXPECT_TRUE(player->HasTrack());
    // The one-second tone ends within a few seconds at its own pace.
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(c.silent ? 2 : 10);
    while (!ended && std::chrono::steady_clock::now() < until) {
      ended = player->TakeEndOfTrack();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ended, !c.silent);
    player->Release();
  }
}

}  // namespace

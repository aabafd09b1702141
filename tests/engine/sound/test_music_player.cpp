// The soundtrack player: its fatal texts, the choice and copy of the track,
// the loop, on the fake track player; and the real player looping a
// packed one-second tone into a WAV recording.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/PackWriter.h"
#include "engine/sound/MusicPlayer.h"
#include "os/Environment.h"
#include "os/Paths.h"
#include "os/fake/FakeTrackPlayer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/StoredMessages.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tone.h"

namespace {

namespace fs = std::filesystem;

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::OverrideProgramFolder(theme);
    fs::create_directories(theme);
    savedCache = os::EnvironmentVariable("XDG_CACHE_HOME");
    os::SetEnvironmentVariable("XDG_CACHE_HOME", (dir / "cache").c_str());
    messages.Initialise(dir.Str().c_str(), "Emberlyn");
    memory.Initialise(&messages);
  }
  void TearDown() override {
    music.Shutdown();
    files.Shutdown();
    memory.Release();
    messages.Shutdown();
    os::OverrideProgramFolder("");
    os::SetEnvironmentVariable("XDG_CACHE_HOME", savedCache.c_str());
  }
  // The theme's packs are read at this point.
  void Start(bool fake = true) {
    files.Initialise(&messages, &memory, theme.c_str());
    if (fake) music.SetTrackPlayer(std::move(pending));
    music.Initialise(&messages, &memory, &files);
  }
  void Pack(const std::string& name, const std::string& bytes) {
    CPackWriter pack;
    ASSERT_TRUE(pack.Add(name, bytes));
    std::string error;
    ASSERT_TRUE(pack.WriteTo(theme + "/pack0.pak", error)) << error;
  }
  std::string Copy() const { return dir / "cache/Emberlyn/music.mp3"; }

  CTempDir dir;
  std::string theme = dir / "theme";
  std::string savedCache;
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  // The fake the music player is given at Start; log stays readable.
  std::unique_ptr<os::fake::CFakeTrackPlayer> pending = std::make_unique<os::fake::CFakeTrackPlayer>();
  os::fake::CFakeTrackPlayer* log = pending.get();
  CMusicPlayer music;
};

TEST_F(MusicTest, EachFailedCreationStepIsFatalWithItsText) {
  using S = os::ITrackPlayer;
  const struct {
    S::ECreateStep step;
    const char* text;
  } cases[] = {
      {S::Player_, "Failed to Initializate DirectShow (Graph Builder Interface)"},
      {S::Control_, "Failed to Initializate DirectShow (Media Control Interface)"},
      {S::Seeking_, "Failed to Initializate DirectShow (Media Seeking Interface)"},
      {S::VideoOutput_, "Failed to Initializate DirectShow (Basic Video Interface)"},
      {S::VideoWindow_, "Failed to Initializate DirectShow (Video Window Interface)"},
      {S::Events_, "Failed to Initializate DirectShow (Media Event Interface)"},
  };
  files.Initialise(&messages, &memory, theme.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto fake = std::make_unique<os::fake::CFakeTrackPlayer>();
    fake->failAt = c.step;
    const os::fake::CFakeTrackPlayer& seen = *fake;
    CMusicPlayer player;
    player.SetTrackPlayer(std::move(fake));
    try {
      player.Initialise(&messages, &memory, &files);
      ADD_FAILURE() << "no fatal error";
    } catch (const SFatalErrorExceptionStruct& error) {
      EXPECT_STREQ(error.message, c.text);
    }
    // What was made is given back first.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"Create", "Release"}));
  }
  // Also when the fresh player of a track cannot be made.
  Start();
  log->failAt = S::Events_;
  EXPECT_THROW(music.LoadTrack("x.mp3"), SFatalErrorExceptionStruct);
}

TEST_F(MusicTest, SilentOutputIsReportedOncePerRun) {
  log->warning = "No sound output was found; the soundtrack is silent";
  Start();
  WriteWholeFile(theme + "/a.mp3", "a");
  music.LoadTrack("a.mp3");
  music.LoadTrack("a.mp3");
  EXPECT_EQ(StoredTexts(messages, CMessageManager::Warning_),
            std::vector<std::string>{"No sound output was found; the soundtrack is silent"});
}

// The sound output of EMBERLYN_AUDIO_SINK reaches the track player each time
// one is made; unset, the choice is the library's.
TEST_F(MusicTest, AudioOutputComesFromTheEnvironment) {
  const std::string saved = os::EnvironmentVariable("EMBERLYN_AUDIO_SINK");
  os::SetEnvironmentVariable("EMBERLYN_AUDIO_SINK", "fakesink sync=true");
  Start();
  EXPECT_EQ(log->audioOutput, "fakesink sync=true");
  os::SetEnvironmentVariable("EMBERLYN_AUDIO_SINK", "");
  WriteWholeFile(theme + "/a.mp3", "a");
  music.LoadTrack("a.mp3");
  EXPECT_EQ(log->audioOutput, "");
  os::SetEnvironmentVariable("EMBERLYN_AUDIO_SINK", saved.c_str());
}

// Which file the player is given, and when the packed track is copied.
TEST_F(MusicTest, TrackPlaysDirectlyOrFromItsCopy) {
  const std::string user = dir / "my music/song.ogg";
  WriteWholeFile(user, "user's song");
  WriteWholeFile(theme + "/Data/Music/loose.mp3", "loose");
  Pack("Data\\Music\\soundtrack.mp3", std::string("packed track \0 with every byte \xff", 32));
  Start();

  struct Case {
    const char* path;
    std::string source;  // what the player is given; empty: nothing
    bool copied;
  };
  const Case cases[] = {
      {user.c_str(), user, false},
      {"Data\\Music\\loose.mp3", theme + "/Data/Music/loose.mp3", false},
      {"data\\music\\LOOSE.mp3", theme + "/Data/Music/loose.mp3", false},
      {"Data\\Music\\soundtrack.mp3", Copy(), true},
      {"Data\\Music\\missing.mp3", "", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fs::remove(Copy());
    log->calls.clear();
    log->loaded.clear();
    EXPECT_EQ(music.LoadTrack(c.path), !c.source.empty());
    EXPECT_EQ(log->loaded, c.source);
    EXPECT_EQ(music.GetSource(), c.source);
    // Every track gets a fresh player.
    ASSERT_GE(log->calls.size(), 2u);
    EXPECT_EQ(log->calls[0], "Release");
    EXPECT_EQ(log->calls[1], "Create");
    ASSERT_EQ(fs::exists(Copy()), c.copied);
    if (c.copied) {
      EXPECT_EQ(ReadWholeFile(Copy()), std::string("packed track \0 with every byte \xff", 32));
      struct stat info {};
      ASSERT_EQ(stat(Copy().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0600u);
      // Written under another name and renamed: nothing else is left.
      EXPECT_EQ(std::distance(fs::directory_iterator(dir / "cache/Emberlyn"), fs::directory_iterator()), 1);
    }
  }
  EXPECT_TRUE(StoredTexts(messages, CMessageManager::Error_).empty());
}

TEST_F(MusicTest, CopyOfAnEarlierRunIsReplaced) {
  Pack("Data\\Music\\soundtrack.mp3", "this run's track");
  WriteWholeFile(Copy(), "an earlier run's much longer track");
  Start();
  EXPECT_TRUE(music.LoadTrack("Data\\Music\\soundtrack.mp3"));
  EXPECT_EQ(ReadWholeFile(Copy()), "this run's track");
}

TEST_F(MusicTest, EndOfTrackRestartsOrStops) {
  struct Case {
    const char* what;
    bool looping;
    bool seekWorks;
    std::vector<std::string> calls;  // of the frame that sees the end
  };
  const Case cases[] = {
      {"loop", true, true, {"Seek"}},
      {"loop, seek refused", true, false, {"Seek", "Stop", "Play"}},
      {"once", false, true, {"Stop", "Seek"}},
  };
  WriteWholeFile(theme + "/a.mp3", "a");
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(music.LoadTrack("a.mp3"));
    music.SetLooping(c.looping);
    music.Play();
    log->seekWorks = c.seekWorks;
    log->calls.clear();
    music.Update();  // still playing: nothing to do
    EXPECT_TRUE(log->calls.empty());
    log->endOfTrack = true;
    music.Update();
    EXPECT_EQ(log->calls, c.calls);
    EXPECT_EQ(music.IsPlaying(), c.looping);
  }
}

TEST_F(MusicTest, PauseAndResumeOnlyAPlayingTrack) {
  WriteWholeFile(theme + "/a.mp3", "a");
  Start();
  music.Pause();
  music.Resume();
  ASSERT_TRUE(music.LoadTrack("a.mp3"));
  log->calls.clear();
  music.Resume();  // never played
  music.Play();
  music.Pause();
  music.Pause();
  music.Resume();
  music.Resume();
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Play", "Pause", "Play"}));
}

// ------------------------------------------------------------ the real player

// A one-second tone of 440 Hz packed as the theme's soundtrack, played by the
// real player into a recording for a few seconds: the recording is the tone,
// unbroken, for as long as it played.
TEST_F(MusicTest, PackedToneLoopsWithoutAGap) {
  const std::string mp3 = dir / "tone.mp3";
  if (!MakeToneMp3(mp3)) GTEST_SKIP() << "needs ffmpeg and lame for the fixture";
  Pack("Data\\Music\\soundtrack.mp3", ReadWholeFile(mp3));
  const std::string recording = dir / "recording.raw";
  const std::string savedSink = os::EnvironmentVariable("EMBERLYN_AUDIO_SINK");
  os::SetEnvironmentVariable("EMBERLYN_AUDIO_SINK", RecordingSink(recording).c_str());
  Start(false);
  ASSERT_TRUE(music.LoadTrack("Data\\Music\\soundtrack.mp3"));
  EXPECT_EQ(music.GetSource(), Copy());
  music.SetLooping(true);
  music.Play();
  // Frames until the recording holds well over three passes (a loaded
  // machine starts the sound late).
  const auto start = std::chrono::steady_clock::now();
  const auto recorded = [&recording] {
    std::error_code error;
    const auto size = fs::file_size(recording, error);
    return error ? 0.0 : static_cast<double>(size) / (2.0 * kToneRate);
  };
  while (recorded() < 3.3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    music.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  music.Shutdown();
  os::SetEnvironmentVariable("EMBERLYN_AUDIO_SINK", savedSink.c_str());

  const SToneRecording tone = AnalyseRecording(ReadWholeFile(recording));
  // More than three passes of the one-second track, played in real time.
  EXPECT_GT(tone.seconds, 3.0);
  EXPECT_LT(tone.seconds, elapsed + 0.2);
  EXPECT_NEAR(tone.frequency, 440.0, 5.0);
  EXPECT_LT(tone.longestQuiet, 40u) << "a gap of " << tone.longestQuiet << " samples";
}

}  // namespace

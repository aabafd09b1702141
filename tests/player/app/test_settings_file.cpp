// The settings record files and the configuration lines written with them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "player/app/SettingsFile.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TempDir.h"

namespace {

// Each test runs on a new fixture object with its own temporary folder, so both files are absent
// until the test or the code under test writes them. The tests hand Files() to the reader or a
// writer, then compare the whole bytes of the record and the whole text of the configuration.
class SettingsFileTest : public ::testing::Test {
 protected:
  SSettingsFiles Files() const { return SSettingsFiles{dir_ / "Emberlyn.dat", dir_ / "Emberlyn.ini"}; }
  CTempDir dir_;
};

TEST_F(SettingsFileTest, FirstStartWritesDefaultsToBothFiles) {
  SWallpaperSettings settings{};
  // A value that is neither default nor zero, so the 0 below shows that the failed read stored the
  // default.
  settings.mute = 7;
  EXPECT_FALSE(ReadSettings(settings, Files()));
  EXPECT_EQ(settings.mute, 0);
  EXPECT_EQ(settings.playOriginal, 1);
  EXPECT_STREQ(settings.userSoundtrackPath, "");

  // The record is two 4-byte integers and a 256-byte path, 264 bytes in all.
  EXPECT_EQ(ReadWholeFile(Files().record), Int32(0) + Int32(1) + Path256(""));
  EXPECT_EQ(ReadWholeFile(Files().configuration),
            "g_mute 0\ng_play_original_soundtrack 1\ng_user_soundtrack_path \n");
}

TEST_F(SettingsFileTest, ExistingRecordIsReadAndFilesAreLeftAlone) {
  const std::string record = Int32(1) + Int32(0) + Path256("/music/song.mp3");
  WriteWholeFile(Files().record, record);
  WriteWholeFile(Files().configuration, "v_bpp 16\n");

  SWallpaperSettings settings{};
  EXPECT_TRUE(ReadSettings(settings, Files()));
  EXPECT_EQ(settings.mute, 1);
  EXPECT_EQ(settings.playOriginal, 0);
  EXPECT_STREQ(settings.userSoundtrackPath, "/music/song.mp3");
  EXPECT_EQ(ReadWholeFile(Files().record), record);
  EXPECT_EQ(ReadWholeFile(Files().configuration), "v_bpp 16\n");
}

// Damaged records: a short file falls back to the defaults (and repairs the
// files); a path without terminator or with a line feed cannot leak into the
// configuration lines.
TEST_F(SettingsFileTest, DamagedRecordsFallBackSafely) {
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
    const char* path;
  };
  // A null path marks the case checked by length. The truncated record has 4 + 4 + 6 = 14 of 264
  // bytes, so even its complete integers are dropped. The 16 bytes after a full record are
  // ignored.
  const Case cases[] = {
      {"empty file", "", false, ""},
      {"truncated", Int32(1) + Int32(0) + "/music", false, ""},
      {"path fills its buffer", Int32(0) + Int32(0) + std::string(256, 'a'), true, nullptr},
      {"line feed in path", Int32(0) + Int32(0) + Path256("/a\nexit"), true, ""},
      {"longer than the record", Int32(0) + Int32(1) + Path256("/b.mp3") + std::string(16, '\x7f'), true,
       "/b.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(Files().record, c.bytes);
    // The cases share one folder, so the lines written for the previous case must go first.
    std::filesystem::remove(Files().configuration);
    SWallpaperSettings settings{};
    EXPECT_EQ(ReadSettings(settings, Files()), c.read);
    // With 256 letters and no terminator the last byte has to give way to one, which leaves 255.
    if (c.path)
      EXPECT_STREQ(settings.userSoundtrackPath, c.path);
    else
      EXPECT_EQ(std::strlen(settings.userSoundtrackPath), 255u);
    // The default 1 differs both from the zeroed struct and from the 0 in the truncated record.
    // The file must be back at its full size.
    if (!c.read) {
      EXPECT_EQ(settings.playOriginal, 1);
      EXPECT_EQ(ReadWholeFile(Files().record).size(), sizeof(SWallpaperSettings));
    }
  }
}

// Repairing replaces just the three settings lines and appends them at the end. G_MUTE shows that
// names match in either case, and the unterminated r_flicker line must gain a line feed or g_mute
// would join it.
TEST_F(SettingsFileTest, ADamagedRecordKeepsTheEnginesOwnLines) {
  // The engine saved the user's choices at its last shutdown; only the record is damaged.
  WriteWholeFile(Files().configuration,
                 "v_resolutin 1024x768\nv_bpp 16\nG_MUTE 1\nc_mouse_sensitivity 2.5000\n"
                 "g_user_soundtrack_path /old.mp3\nr_flicker 0");
  WriteWholeFile(Files().record, Int32(1) + Int32(0));  // cut short
  SWallpaperSettings settings{};
  EXPECT_FALSE(ReadSettings(settings, Files()));
  EXPECT_EQ(settings.playOriginal, 1);
  EXPECT_EQ(ReadWholeFile(Files().record), Int32(0) + Int32(1) + Path256(""));
  EXPECT_EQ(ReadWholeFile(Files().configuration),
            "v_resolutin 1024x768\nv_bpp 16\nc_mouse_sensitivity 2.5000\nr_flicker 0\n"
            "g_mute 0\ng_play_original_soundtrack 1\ng_user_soundtrack_path \n");
}

// Written as it stands, this path would put "exit" on a configuration line of its own. The writer
// stores an empty path instead and still succeeds.
TEST_F(SettingsFileTest, WallpaperWriterNeverLetsThePathAddLines) {
  SWallpaperSettings settings{};
  settings.mute = 1;
  std::snprintf(settings.userSoundtrackPath, 256, "%s", "/x.mp3\nexit");
  EXPECT_TRUE(WriteWallpaperSettings(settings, Files()));
  EXPECT_EQ(ReadWholeFile(Files().configuration),
            "g_mute 1\ng_play_original_soundtrack 0\ng_user_soundtrack_path \n");
}

// Resolution 5 is an index into the names, giving 1024x768, and depth 0 gives 16 bits. The cursor
// choice is kept in the record alone and has no configuration line.
TEST_F(SettingsFileTest, ScreensaverRecordAndLinesAreExact) {
  char names[kResolutionCount][256];
  FillResolutionNames(names);
  EXPECT_STREQ(names[0], "320x240");
  EXPECT_STREQ(names[8], "2048x1536");

  SScreensaverSettings s{};
  s.resolution = 5;
  s.colourDepth = 0;
  s.mute = 1;
  s.playOriginal = 0;
  std::snprintf(s.userSoundtrackPath, 256, "%s", "/m/a.mp3");
  s.exitOn = 2;
  s.showCursor = 1;
  ASSERT_TRUE(WriteScreensaverSettings(s, names, Files()));

  // The explicit length 4 keeps the zero bytes, since a string built from the bare literal would
  // end after the first byte.
  const std::string expected = Int32(5) + Int32(0) + Int32(1) + Int32(0) + Path256("/m/a.mp3") + Int32(2) +
                               std::string("\x01\x00\x00\x00", 4);
  EXPECT_EQ(ReadWholeFile(Files().record), expected);
  // The last line has no line feed.
  EXPECT_EQ(ReadWholeFile(Files().configuration),
            "v_resolutin 1024x768\nv_bpp 16\ng_mute 1\ng_play_original_soundtrack 0\n"
            "g_user_soundtrack_path /m/a.mp3\ng_screensaver_exist_on 2");
}

TEST_F(SettingsFileTest, ScreensaverDepthAndResolutionOutsideTheTable) {
  char names[kResolutionCount][256];
  FillResolutionNames(names);
  struct Case {
    int32_t resolution, depth;
    const char* firstLines;
  };
  // Index 8 is the last name. Both 9 and -1 fall back to 800x600, and depth 2 gives 16 bits as 0
  // does.
  const Case cases[] = {
      {8, 1, "v_resolutin 2048x1536\nv_bpp 32\n"},
      {9, 2, "v_resolutin 800x600\nv_bpp 16\n"},
      {-1, 1, "v_resolutin 800x600\nv_bpp 32\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    SScreensaverSettings s{};
    s.resolution = c.resolution;
    s.colourDepth = c.depth;
    ASSERT_TRUE(WriteScreensaverSettings(s, names, Files()));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and ignores the later lines.
    EXPECT_EQ(ReadWholeFile(Files().configuration).rfind(c.firstLines, 0), 0u);
  }
}

// The folder "missing" is never made, so the record cannot be opened. The record is written first,
// and its failure must leave no configuration behind.
TEST_F(SettingsFileTest, UnwritableRecordStopsBeforeTheConfiguration) {
  const SSettingsFiles files{dir_ / "missing/Emberlyn.dat", dir_ / "Emberlyn.ini"};
  SWallpaperSettings settings{};
  EXPECT_FALSE(WriteWallpaperSettings(settings, files));
  EXPECT_FALSE(std::filesystem::exists(files.configuration));
}

}  // namespace

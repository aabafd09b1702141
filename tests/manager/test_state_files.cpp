// The small state files: wallpapers.dat, random.dat and userinfo.dat.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "manager/StateFiles.h"
#include "tests/support/TempDir.h"

namespace {

// Exercises the small state files through the functions of StateFiles.h, checking both the raw
// bytes on disk and the values read back. SetUp points TAVRIN_SYSTEM_DIR into a private temporary
// folder, so calls without a path argument land there, and InTavrin names the same place for
// direct file access. Missing, short and overlong files are tried beside good ones.
class StateFilesTest : public ::testing::Test {
 protected:
  // A system directory that does not exist yet: writers must create it.
  void SetUp() override { setenv("TAVRIN_SYSTEM_DIR", (dir / "system").c_str(), 1); }
  // The environment belongs to the whole process, so the variable would otherwise carry over into
  // later tests.
  void TearDown() override { unsetenv("TAVRIN_SYSTEM_DIR"); }
  std::string InTavrin(const char* file) const { return dir / ("system/Tavrin/" + std::string(file)); }

  CTempDir dir;
};

TEST_F(StateFilesTest, WallpaperIsFiveBytesAndReadsBack) {
  EXPECT_EQ(ReadCurrentWallpaper(), -1);  // missing
  ASSERT_TRUE(WriteCurrentWallpaper(0x01020304));
  // A leading 01, then the value with its low byte first: 0x01020304 is stored as 04 03 02 01.
  EXPECT_EQ(ReadWholeFile(InTavrin("wallpapers.dat")), std::string("\x01\x04\x03\x02\x01", 5));
  EXPECT_EQ(ReadCurrentWallpaper(), 0x01020304);
  ASSERT_TRUE(WriteCurrentWallpaper(7));
  EXPECT_EQ(ReadCurrentWallpaper(), 7);
}

TEST_F(StateFilesTest, WallpaperFromOtherFiles) {
  // The value is bytes 1 to 4, low byte first, so 2a 00 00 00 gives 42 and ff ff ff ff gives -1,
  // the same result as for a short or empty file. The lengths are spelled out because a zero byte
  // would end a plain literal.
  struct Case {
    std::string bytes;
    int32_t expected;
  } cases[] = {
      {std::string("\x00\x2a\x00\x00\x00", 5), 42},  // the kind byte is ignored
      {std::string("\x01\xff\xff\xff\xff", 5), -1},
      {std::string("\x01\x07\x00\x00\x00\x09", 6), 7},  // extra bytes do not matter
      {std::string("\x01\x07\x00\x00", 4), -1},         // short
      {std::string(), -1},
  };
  for (const Case& c : cases) {
    WriteWholeFile(InTavrin("wallpapers.dat"), c.bytes);
    EXPECT_EQ(ReadCurrentWallpaper(), c.expected) << c.bytes.size() << " bytes";
  }
}

TEST_F(StateFilesTest, StartupOptionsKeepTheReservedBytes) {
  SStartupOptions options;
  // A nonzero start shows that a failed read overwrites the struct instead of leaving it alone.
  options.changeScreensaver = 9;
  EXPECT_FALSE(ReadStartupOptions(options));  // missing: all zero
  EXPECT_EQ(options.changeScreensaver, 0);
  ASSERT_TRUE(WriteStartupOptions(options));
  EXPECT_EQ(ReadWholeFile(InTavrin("random.dat")), std::string(4, '\0'));

  WriteWholeFile(InTavrin("random.dat"), std::string("\x01\x00\xab\xcd", 4));
  ASSERT_TRUE(ReadStartupOptions(options));
  EXPECT_EQ(options.changeScreensaver, 1);
  EXPECT_EQ(options.changeWallpaper, 0);
  options.changeWallpaper = 1;
  ASSERT_TRUE(WriteStartupOptions(options));
  EXPECT_EQ(ReadWholeFile(InTavrin("random.dat")), std::string("\x01\x01\xab\xcd", 4));

  WriteWholeFile(InTavrin("random.dat"), std::string("\x01\x01", 2));
  EXPECT_FALSE(ReadStartupOptions(options));  // short: the defaults
  EXPECT_EQ(options.changeScreensaver, 0);
  EXPECT_EQ(options.reserved[0], 0);
}

TEST_F(StateFilesTest, UserAddressIsACountedString) {
  char address[256];
  EXPECT_FALSE(ReadUserAddress(address));
  EXPECT_EQ(address[0], '\0');

  // 0x0e is 14, the length of the address; what follows those 14 characters must not reach the
  // result.
  WriteWholeFile(InTavrin("userinfo.dat"), std::string("\x0euser@mail.test", 15) + "garbage");
  ASSERT_TRUE(ReadUserAddress(address));
  EXPECT_STREQ(address, "user@mail.test");
  for (size_t i = 14; i < sizeof(address); ++i) ASSERT_EQ(address[i], '\0') << i;

  // The length byte announces 10 characters, but only 4 follow.
  WriteWholeFile(InTavrin("userinfo.dat"), std::string("\x0auser", 5));
  EXPECT_FALSE(ReadUserAddress(address));  // shorter than its length byte
  EXPECT_EQ(address[0], '\0');

  // 255 is the most a single length byte can count, and with its terminator it exactly fills the
  // 256-byte buffer.
  const std::string longest(255, 'a');
  ASSERT_TRUE(WriteUserAddress(longest.c_str()));
  ASSERT_TRUE(ReadUserAddress(address));
  EXPECT_EQ(std::string(address), longest);
  EXPECT_FALSE(WriteUserAddress(std::string(256, 'a').c_str()));
  EXPECT_EQ(ReadWholeFile(InTavrin("userinfo.dat")).size(), 256u);  // the refused write changed nothing
}

TEST_F(StateFilesTest, PathArgumentsAndUnwritablePlaces) {
  const std::string path = dir / "elsewhere/deeper/wallpapers.dat";
  ASSERT_TRUE(WriteCurrentWallpaper(path, 12));
  EXPECT_EQ(ReadCurrentWallpaper(path), 12);
  WriteWholeFile(dir / "plain", "x");
  EXPECT_FALSE(
      WriteCurrentWallpaper(dir / "plain/wallpapers.dat", 12));  // a file stands where the folder must be
  EXPECT_FALSE(WriteStartupOptions(dir / "plain/random.dat", SStartupOptions{}));
}

}  // namespace

// The run mode chosen from the command line.
#include <gtest/gtest.h>

#include "player/app/RunMode.h"

namespace {

// Checks how a command line becomes a run mode and what each mode then implies. One table feeds
// texts to ChooseRunMode and compares the result, a second sets the modes against the run,
// screensaver and silent predicates, and a last test joins argv into a single text of the kind
// ChooseRunMode takes. The tests share no state, so each table can grow on its own.
TEST(RunModeTest, CommandLineTable) {
  struct Case {
    const char* text;
    RunMode mode;
    bool desktop;
    bool windowed;
    // Stays 0 for /c:1234, since a number counts only after /p. Hexadecimal 0x1234 and decimal
    // 4660 name the same window.
    uint64_t window;
    // False when /p comes without a usable number; mode and desktopParent still describe a preview
    // in those rows.
    bool valid;
  };
  // An unknown switch such as /x also ends in Windowed, but with forceWindowed false, which tells
  // it apart from /w.
  const Case cases[] = {
      {"", RunMode::WallpaperSettings, false, false, 0, true},
      {"settings", RunMode::WallpaperSettings, false, false, 0, true},
      {"/c", RunMode::WallpaperSettings, false, false, 0, true},
      {"/C", RunMode::WallpaperSettings, false, false, 0, true},
      {"/c:1234", RunMode::WallpaperSettings, false, false, 0, true},
      {"/s", RunMode::Wallpaper, true, false, 0, true},
      {"/S more text", RunMode::Wallpaper, true, false, 0, true},
      {"/w", RunMode::Windowed, false, true, 0, true},
      {"/W anything", RunMode::Windowed, false, true, 0, true},
      {"/p 0x1234", RunMode::Preview, true, false, 0x1234, true},
      {"/P:4660", RunMode::Preview, true, false, 4660, true},
      {"/p", RunMode::Preview, true, false, 0, false},
      {"/p 0", RunMode::Preview, true, false, 0, false},
      {"/p 12ab", RunMode::Preview, true, false, 0, false},
      {"/p 0123", RunMode::Preview, true, false, 123, true},  // no octal
      {"/p 0x0x1", RunMode::Preview, true, false, 0, false},
      {"/p 4294967296", RunMode::Preview, true, false, 0, false},  // above 32 bits
      {"/x", RunMode::Windowed, false, false, 0, true},
      {"/", RunMode::Windowed, false, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SRunChoice choice = ChooseRunMode(c.text);
    EXPECT_EQ(choice.mode, c.mode);
    EXPECT_EQ(choice.desktopParent, c.desktop);
    EXPECT_EQ(choice.forceWindowed, c.windowed);
    EXPECT_EQ(choice.valid, c.valid);
    // For a rejected number the content of previewWindow is left open, so the 0 in those rows is
    // not compared.
    if (c.valid) {
      EXPECT_EQ(choice.previewWindow, c.window);
    }
  }
}

TEST(RunModeTest, FlagsOfTheScene) {
  struct Case {
    RunMode mode;
    bool runs, screensaver, silent;
  };
  // Preview and Silent both run without sound, while Wallpaper runs but does not count as a
  // screensaver.
  const Case cases[] = {
      {RunMode::Silent, true, false, true},
      {RunMode::Screensaver, true, true, false},
      {RunMode::ScreensaverSettings, false, false, false},
      {RunMode::Wallpaper, true, false, false},
      {RunMode::WallpaperSettings, false, false, false},
      {RunMode::Windowed, true, false, false},
      {RunMode::Preview, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    EXPECT_EQ(IsRunningMode(c.mode), c.runs);
    EXPECT_EQ(IsScreensaverRun(c.mode), c.screensaver);
    EXPECT_EQ(IsSilentRun(c.mode), c.silent);
  }
}

TEST(RunModeTest, ArgumentsJoinWithBlanks) {
  const char* argv[] = {"Emberlyn", "/p", "0x10"};
  // The program name in argv[0] is skipped, so a count of 1 gives the empty text, which the first
  // table maps to WallpaperSettings.
  EXPECT_EQ(JoinArguments(3, argv), "/p 0x10");
  EXPECT_EQ(JoinArguments(1, argv), "");
}

}  // namespace

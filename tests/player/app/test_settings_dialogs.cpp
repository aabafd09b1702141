// The settings dialogs' logic without a display: dialog units through the
// font's base units, what the controls show for a record, what OK stores and
// writes, the help documents and the Browse request.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "player/app/SettingsDialogs.h"
#include "tests/os/OsTestSupport.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using ostest::ScopedEnv;

// The base units of the design font at 96 dots per inch.
constexpr SDialogBaseUnits kReference{6, 13};

// The expected widths follow (width / 26 + 1) / 2 in integer arithmetic, 26 being the number of
// letter pairs in the measured alphabet: 338 / 26 = 13 gives 7, and 572 / 26 = 22 gives 11. The
// height passes through unchanged.
TEST(DialogUnitsTest, BaseUnitsComeFromTheAlphabetWidthAndTheHeight) {
  struct Case {
    int alphabetWidth, height;
    SDialogBaseUnits expected;
  };
  const Case cases[] = {
      {286, 13, {6, 13}},   // 11 pixels per letter pair, rounded up from 5.5
      {311, 13, {6, 13}},   // 11.96 pairs: the division truncates first
      {312, 16, {6, 16}},   // exactly 12 per pair
      {338, 17, {7, 17}},   // 13 per pair
      {572, 26, {11, 26}},  // a font twice the size of the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alphabetWidth);
    const SDialogBaseUnits units = BaseUnitsOfFont(c.alphabetWidth, c.height);
    EXPECT_EQ(units.x, c.expected.x);
    EXPECT_EQ(units.y, c.expected.y);
  }
}

TEST(DialogUnitsTest, ControlsArePlacedWithRoundedDialogUnits) {
  struct Case {
    const SDialogTemplate* dialog;
    int id;
    SDialogBaseUnits units;
    SPixelRect expected;
  };
  const SDialogTemplate& wallpaper = WallpaperDialogTemplate();
  const SDialogTemplate& screensaver = ScreensaverDialogTemplate();
  const Case cases[] = {
      // 7*6/4 = 10.5 and 65*13/8 = 105.625 round to 11 and 106.
      {&wallpaper, kIdOk, kReference, {11, 106, 75, 23}},
      {&wallpaper, kIdBrowse, kReference, {170, 26, 75, 21}},
      {&wallpaper, kIdMute, kReference, {170, 70, 48, 16}},
      {&screensaver, kIdCancel, kReference, {267, 284, 75, 23}},
      {&screensaver, kIdShowCursor, kReference, {18, 249, 117, 16}},
      // Larger base units grow every control in proportion.
      {&wallpaper, kIdOk, {8, 17}, {14, 138, 100, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog->title) + " " + std::to_string(c.id));
    const SDialogControl* control = c.dialog->Find(c.id);
    // Ends the test on an id the template lacks, because the next line dereferences the pointer.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ControlRect(c.units, *control), c.expected);
  }
  // The client area uses the same rounding: a width of 285 dialog units is 427.5 pixels and
  // becomes 428.
  EXPECT_EQ(ClientRect(kReference, wallpaper), (SPixelRect{0, 0, 428, 140}));
  EXPECT_EQ(ClientRect(kReference, screensaver), (SPixelRect{0, 0, 353, 319}));
  // Find yields null for the static id and for an id the wallpaper dialog does not offer, so a
  // caller has to check the result before using it.
  EXPECT_EQ(wallpaper.Find(kIdStatic), nullptr);
  EXPECT_EQ(wallpaper.Find(kIdResolution), nullptr);
}

TEST(DialogUnitsTest, MulDivRoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDivRound(7, 6, 4), 11);
  EXPECT_EQ(MulDivRound(5, 6, 4), 8);   // 7.5
  EXPECT_EQ(MulDivRound(9, 6, 4), 14);  // 13.5
  EXPECT_EQ(MulDivRound(-7, 6, 4), -11);
  EXPECT_EQ(MulDivRound(3, 1, 0), 0);
  EXPECT_EQ(MulDivRound(100000, 100000, 100000), 100000);  // the product needs 64 bits
}

// Gives each test its own directory for the record, the configuration, the sound files and the
// cache, so nothing written by one test is seen by another.
class DialogLogicTest : public ::testing::Test {
 protected:
  SSettingsFiles Files() const { return SSettingsFiles{dir_ / "Emberlyn.dat", dir_ / "Emberlyn.ini"}; }
  // The file has to exist because OK stores an empty path for one that does not. The returned full
  // path is what a test types into the view.
  std::string MakeFile(const std::string& name) {
    const std::string path = dir_ / name;
    WriteWholeFile(path, "ID3");
    return path;
  }
  std::string Record() const { return ReadWholeFile(Files().record); }
  std::string Configuration() const { return ReadWholeFile(Files().configuration); }

  CTempDir dir_;
  // Must stay declared after dir_: members are initialized in declaration order, and this
  // initializer reads dir_.
  ScopedEnv cache_{"XDG_CACHE_HOME", (dir_ / "cache").c_str()};
};

TEST_F(DialogLogicTest, WallpaperOkStoresWhatTheControlsShow) {
  const std::string song = MakeFile("song.mp3");
  SWallpaperSettings record{};
  // Starts opposite to the view, so the check for 0 below proves that OK overwrites the old value.
  record.playOriginal = 1;
  SWallpaperView view;
  view.sound = {false, true, song};
  EXPECT_TRUE(AcceptWallpaperDialog(view, record, Files()));

  EXPECT_EQ(record.mute, 1);
  EXPECT_EQ(record.playOriginal, 0);
  EXPECT_STREQ(record.userSoundtrackPath, song.c_str());
  // The record holds mute before playOriginal, the reverse of the order in the view's initializer.
  EXPECT_EQ(Record(), Int32(1) + Int32(0) + Path256(song));
  EXPECT_EQ(Configuration(), "g_mute 1\ng_play_original_soundtrack 0\ng_user_soundtrack_path " + song + "\n");

  const SWallpaperView shown = ViewOfRecord(record);
  EXPECT_FALSE(shown.sound.playOriginal);
  EXPECT_TRUE(shown.sound.mute);
  EXPECT_EQ(shown.sound.path, song);
}

// A path with blanks is stored in its short form, a single word the console
// keeps whole, and shown again in its long form.
TEST_F(DialogLogicTest, PathWithBlanksIsStoredShortAndShownLong) {
  fs::create_directories(dir_ / "My Music");
  const std::string song = MakeFile("My Music/fire side.mp3");
  SWallpaperSettings record{};
  SWallpaperView view;
  view.sound = {false, false, song};
  ASSERT_TRUE(AcceptWallpaperDialog(view, record, Files()));

  const std::string stored = record.userSoundtrackPath;
  EXPECT_EQ(stored.find_first_of(" \t"), std::string::npos) << stored;
  // The stored text differs from the typed one, so this checks that both still lead to the same
  // file.
  EXPECT_TRUE(fs::equivalent(stored, song));
  EXPECT_EQ(Record(), Int32(0) + Int32(0) + Path256(stored));
  EXPECT_EQ(Configuration(),
            "g_mute 0\ng_play_original_soundtrack 0\ng_user_soundtrack_path " + stored + "\n");
  // Only the view turns the short form back into the long one; the record keeps the short form.
  EXPECT_EQ(ViewOfRecord(record).sound.path, song);
}

// OK still succeeds for a path that cannot be stored, and the other settings are written as usual.
TEST_F(DialogLogicTest, PathsWithoutAShortFormAreStoredEmpty) {
  const std::string song = MakeFile("song.mp3");
  const std::string cases[] = {"", dir_ / "missing.mp3", dir_ / "no folder/x.mp3",
                               // The edit is read for 255 characters: a longer
                               // text names another file.
                               song + std::string(300, 'x')};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    SWallpaperSettings record{};
    // Puts a usable path in the record first, so an empty result shows that OK cleared it and did
    // not merely leave it alone.
    std::snprintf(record.userSoundtrackPath, sizeof record.userSoundtrackPath, "%s", song.c_str());
    SWallpaperView view;
    view.sound = {true, false, text};
    ASSERT_TRUE(AcceptWallpaperDialog(view, record, Files()));
    EXPECT_EQ(Record(), Int32(0) + Int32(1) + Path256(""));
    // The path's line is written even when the path is empty, with the blank after its name kept.
    EXPECT_EQ(Configuration(), "g_mute 0\ng_play_original_soundtrack 1\ng_user_soundtrack_path \n");
  }
}

// With no file left to find a long form for, the view falls back to the stored text, so the user
// sees which path was lost.
TEST_F(DialogLogicTest, StoredPathThatIsGoneIsShownAsStored) {
  SWallpaperSettings record{};
  std::snprintf(record.userSoundtrackPath, sizeof record.userSoundtrackPath, "%s", "/gone/away.mp3");
  EXPECT_EQ(ViewOfRecord(record).sound.path, "/gone/away.mp3");
}

TEST_F(DialogLogicTest, ScreensaverOkWritesTheRecordAndTheLinesExactly) {
  fs::create_directories(dir_ / "A B");
  const std::string song = MakeFile("A B/c d.mp3");
  char names[kResolutionCount][256];
  FillResolutionNames(names);
  SScreensaverSettings record{};
  const SScreensaverView shown = ViewOfRecord(record);  // the zeroed record opens the dialog
  EXPECT_EQ(shown.resolution, 0);
  EXPECT_EQ(shown.colourDepth, 0);
  EXPECT_EQ(shown.exitOn, 0);
  EXPECT_FALSE(shown.showCursor);
  EXPECT_FALSE(shown.sound.playOriginal);

  // Values other than zero throughout, so a field that OK fails to copy shows up against the
  // zeroed record.
  SScreensaverView view;
  view.resolution = 5;
  view.colourDepth = 1;
  view.exitOn = 2;
  view.showCursor = true;
  view.sound = {true, true, song};
  ASSERT_TRUE(AcceptScreensaverDialog(view, record, names, Files()));

  const std::string stored = record.userSoundtrackPath;
  EXPECT_EQ(stored.find(' '), std::string::npos);
  // Resolution, colour depth, the two sound flags and the path come first, then exitOn. The cursor
  // flag takes a single byte, and three zero bytes after it fill up the last group of four.
  std::string expected = Int32(5) + Int32(1) + Int32(1) + Int32(1) + Path256(stored) + Int32(2);
  expected += '\x01';
  expected += std::string(3, '\0');
  EXPECT_EQ(Record(), expected);
  // List positions turn into values here: resolution 5 is written as 1024x768 and colour depth 1
  // as 32. The cursor flag has no line of its own and lives only in the record. Unlike the
  // wallpaper configuration, this text ends without a line break.
  EXPECT_EQ(Configuration(),
            "v_resolutin 1024x768\nv_bpp 32\ng_mute 1\ng_play_original_soundtrack 1\n"
            "g_user_soundtrack_path " +
                stored + "\ng_screensaver_exist_on 2");

  const SScreensaverView again = ViewOfRecord(record);
  EXPECT_EQ(again.resolution, 5);
  EXPECT_EQ(again.colourDepth, 1);
  EXPECT_EQ(again.exitOn, 2);
  EXPECT_TRUE(again.showCursor);
  EXPECT_EQ(again.sound.path, song);
}

TEST_F(DialogLogicTest, ScreensaverListsWithNothingSelectedStoreTheFirstEntry) {
  char names[kResolutionCount][256];
  FillResolutionNames(names);
  SScreensaverSettings record{};
  // An earlier choice that must not survive: with nothing selected the result is entry 0, not the
  // old 3.
  record.resolution = 3;
  SScreensaverView view;
  view.resolution = -1;
  view.colourDepth = -1;
  // Past the end of the list, the opposite case to -1, and it falls back to entry 0 as well.
  view.exitOn = 9;
  ASSERT_TRUE(AcceptScreensaverDialog(view, record, names, Files()));
  EXPECT_EQ(record.resolution, 0);
  EXPECT_EQ(record.colourDepth, 0);
  EXPECT_EQ(record.exitOn, 0);
  // Searching backwards from position 0 can match only at the start, so this compares just the
  // first two lines.
  EXPECT_EQ(Configuration().rfind("v_resolutin 320x240\nv_bpp 16\n", 0), 0u);
}

TEST_F(DialogLogicTest, HelpOpensTheChmAndElseThePageOfTheSameName) {
  ScopedEnv system("TAVRIN_SYSTEM_DIR", dir_.Str().c_str());
  const std::string help = dir_ / "Tavrin/Help/";
  EXPECT_EQ(HelpDocumentPath(kWallpaperHelpName), help + "aw_help.html");
  EXPECT_EQ(HelpDocumentPath(kScreensaverHelpName), help + "ss_help.html");
  WriteWholeFile(help + "aw_help.chm", "ITSF");
  EXPECT_EQ(HelpDocumentPath(kWallpaperHelpName), help + "aw_help.chm");
  EXPECT_EQ(HelpDocumentPath(kScreensaverHelpName), help + "ss_help.html");
}

// The current text becomes the initial path unchanged, blank included. Filter indexes count from
// 0, so the audio filter is the one preselected.
TEST(BrowseRequestTest, FiltersStartAtTheCurrentText) {
  const SOpenFileRequest request = SoundtrackOpenRequest("/music/a b.mp3");
  EXPECT_EQ(request.title, "Open Media File...");
  EXPECT_EQ(request.initialPath, "/music/a b.mp3");
  EXPECT_EQ(request.selectedFilter, 0);
  // Stops the test on a wrong count, since the lines below index the list directly.
  ASSERT_EQ(request.filters.size(), 3u);
  EXPECT_EQ(FilterText(request.filters[0]), "Audio files (*.wav *.mpa *.mp2 *.mp3 *.au *.aif *.aiff *.snd)");
  EXPECT_EQ(FilterText(request.filters[1]), "MIDI Files (*.mid *.midi *.rmi)");
  EXPECT_EQ(FilterText(request.filters[2]), "All Files (*)");
}

}  // namespace

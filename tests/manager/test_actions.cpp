// Product actions: the command lines they start, the action tool's numbers,
// the current defaults written and detected.
#include <climits>

#include "manager/Actions.h"
#include "manager/StateFiles.h"
#include "os/Settings.h"
#include "tests/manager/ManagerFixture.h"

namespace {

using Args = std::vector<std::string>;

// The two encodings are checked here against the formula written out with the header's constants,
// so a changed constant passes this part as long as EncodeId and EncodeVersion use it too.
TEST(ActionNumbers, EncodeAsComplementAndRoundTrip) {
  // Small values: the printed number is ~(m * value + k).
  EXPECT_EQ(action_numbers::EncodeId(7), ~(action_numbers::kIdFactor * 7 + action_numbers::kIdOffset));
  EXPECT_EQ(action_numbers::EncodeVersion(108),
            ~(action_numbers::kVersionFactor * 108 + action_numbers::kVersionOffset));
  // Ids and versions use constants of their own, so the same number must print differently in the
  // two roles.
  EXPECT_NE(action_numbers::EncodeId(12), action_numbers::EncodeVersion(12));
  // -1, INT_MAX and INT_MIN lie where multiplying by a factor can leave the int32_t range;
  // decoding still has to give back the exact value, negative ones included.
  for (int32_t value : {0, 1, 7, 12, 108, 9999, -1, INT_MAX, INT_MIN}) {
    EXPECT_EQ(action_numbers::DecodeId(action_numbers::EncodeId(value)), value);
    EXPECT_EQ(action_numbers::DecodeVersion(action_numbers::EncodeVersion(value)), value);
  }
}

class ActionsTest : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    for (const char* tool : {"Ventry", "TavrinTray", "Brisane"}) StandInTool(tool);
    products = dir / "products/";
    std::filesystem::create_directories(products);
    WriteCatalogue(
        {Record(0, 3, 100, "Night Frost", products.c_str()), Record(0, 4, 100, "Aurora", products.c_str()),
         Record(1, 7, 108, "Emberlyn", products.c_str()), Record(1, 28, 100, "Tide", products.c_str()),
         Record(1, 29, 100, "Lantern", products.c_str()), Record(1, 33, 100, "Orchard", products.c_str()),
         Record(1, 34, 100, "Meadow", products.c_str()), Record(5, 40, 100, "Odd", products.c_str())});
    data.ReadCatalogue();
    // Tide (28) and Meadow (34) get no program here because configuring them starts Brisane with
    // the id instead.
    for (const char* program : {"Lantern", "Orchard", "Emberlyn Uninstall"})
      StandIn(products + program, program);
    // Screensavers are looked for in the system directory, not in the product folder, and carry
    // the extension .scr.
    StandIn(System() + "/Aurora.scr", "Aurora.scr");
    StandIn(System() + "/Night Frost.scr", "Night Frost.scr");
  }

  std::string Code(int32_t id) const { return std::to_string(action_numbers::EncodeId(id)); }

  std::string products;
  // Must stay above actions: members are built in declaration order, and actions is constructed
  // from data.
  CManagerData data;
  CProductActions actions{data};
};

// Id 12 has no catalogue record, yet viewing and downloading it must still start Ventry;
// configuring and uninstalling need the record for the product's name and kind.
TEST_F(ActionsTest, EveryLaunchHasItsCommandLine) {
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string tag;
    Args args;
  } cases[] = {
      {"view", [&] { actions.ViewDescription(12); }, "Ventry", {"/m", Code(12)}},
      {"download", [&] { actions.Download(12); }, "Ventry", {"/d", Code(12)}},
      {"update",
       [&] { actions.Update(7, 108); },
       "Ventry",
       {"/u", Code(7), std::to_string(action_numbers::EncodeVersion(108))}},
      {"configure 28", [&] { actions.Configure(28); }, "Brisane", {"/c", "0028"}},
      {"configure 34", [&] { actions.Configure(34); }, "Brisane", {"/c", "0034"}},
      {"configure 29", [&] { actions.Configure(29); }, "Lantern", {}},
      {"configure 33", [&] { actions.Configure(33); }, "Orchard", {}},
      {"configure screensaver", [&] { actions.Configure(3); }, "Night Frost.scr", {}},
      {"uninstall", [&] { actions.Uninstall(7); }, "Emberlyn Uninstall", {}},
  };
  for (const Case& c : cases) {
    c.run();
    Args args;
    // The assertion separates a program started without arguments from one not started at all,
    // since both would leave args empty.
    ASSERT_TRUE(Recorded(c.tag, args)) << c.what;
    EXPECT_EQ(args, c.args) << c.what;
  }
}

TEST_F(ActionsTest, MissingProgramsAndOtherKindsDoNothing) {
  std::filesystem::remove(InTavrin("Brisane"));
  actions.Configure(28);   // the tool is missing
  actions.Uninstall(28);   // so is the uninstaller
  actions.SetDefault(40);  // a kind that is neither
  actions.Configure(999);  // not in the catalogue
  EXPECT_TRUE(NotStarted("Brisane"));
  EXPECT_TRUE(NotStarted("TavrinTray"));
  // With no file written and no tray started, SetDefault(40) has left the wallpaper default alone.
  EXPECT_FALSE(std::filesystem::exists(InTavrin("wallpapers.dat")));
}

TEST_F(ActionsTest, WallpaperDefaultWritesTheFileAndStartsTheTray) {
  actions.SetDefault(7);
  // One byte 1, then the id as four bytes, lowest first: 7 gives 07 00 00 00. The length 5 is
  // passed because the text holds zero bytes.
  EXPECT_EQ(ReadWholeFile(InTavrin("wallpapers.dat")), std::string("\x01\x07\x00\x00\x00", 5));
  Args args;
  ASSERT_TRUE(Recorded("TavrinTray", args));
  // The tray gets the id padded to four digits, not in the encoded form that Ventry gets.
  EXPECT_EQ(args, Args{"0007"});
  actions.DetectDefaults();
  EXPECT_EQ(data.CurrentWallpaper(), 7);
  EXPECT_EQ(data.CurrentScreensaver(), -1);
}

TEST_F(ActionsTest, ScreensaverDefaultIsStoredShortAndDetectedLong) {
  // "Aurora.scr" has no white space: its short form is its own path. "Night
  // Frost.scr" gets a link without white space in the cache.
  for (int32_t id : {4, 3}) {
    actions.SetDefault(id);
    std::string value;
    ASSERT_TRUE(ReadScreensaverSetting(value));
    EXPECT_EQ(value.find(' '), std::string::npos) << value;
    actions.DetectDefaults();
    // Detection has to lead the stored short form back to the product's full name, also when that
    // form is a link in the cache.
    EXPECT_EQ(data.CurrentScreensaver(), id) << value;
  }
  std::string value;
  ASSERT_TRUE(ReadScreensaverSetting(value));
  // The loop ended with id 3, so the setting now holds the link made for "Night Frost.scr".
  EXPECT_NE(value.find("/cache/"), std::string::npos) << value;
}

TEST_F(ActionsTest, ScreensaverWithoutFileLeavesTheSetting) {
  actions.SetDefault(4);
  std::string before;
  ASSERT_TRUE(ReadScreensaverSetting(before));
  std::filesystem::remove(System() + "/Night Frost.scr");
  actions.SetDefault(3);
  std::string after;
  ASSERT_TRUE(ReadScreensaverSetting(after));
  // Aurora, set first, stays the default when the file of the newly chosen screensaver is gone.
  EXPECT_EQ(after, before);
}

TEST_F(ActionsTest, DetectsShortAndLongFormsAsStored) {
  struct Case {
    std::string value;
    int32_t expected;
  } cases[] = {
      {"AURORA.SCR", 4},                           // relative: prefixed with the system directory
      {System() + "/Aurora.scr", 4},               // already holds the system directory
      {"C:\\WINDOWS\\SYSTEM32\\AURORA~1.SCR", 4},  // a short name no link stands for
      {"EMBERL~1.SCR", -1},                        // kind 1 is no screensaver
      {"Missing.scr", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    // The setting is written directly, past SetDefault, so detection meets forms that SetDefault
    // would not store itself.
    ASSERT_TRUE(WriteScreensaverSetting(c.value));
    actions.DetectDefaults();
    // The first three cases leave 4 behind, so the -1 of the fourth also shows that a failed
    // detection clears the earlier result.
    EXPECT_EQ(data.CurrentScreensaver(), c.expected) << c.value;
  }
}

}  // namespace

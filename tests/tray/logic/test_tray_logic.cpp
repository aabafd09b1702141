// The tray's rules: the parameter, the wallpaper chosen at start, the
// wallpapers of the catalogue, the command lines, the restart limit and the
// message of a second start.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shared/catalogue/ProductCatalogue.h"
#include "tests/support/TempDir.h"
#include "tray/logic/TrayLogic.h"

namespace {

// The tray's decisions are checked as plain function calls, without starting a program.
// Parameters, ticks and the random pick are passed in as values, so each result is repeatable.
// Only the catalogue test touches the disk, saving records and loading them back before it lists
// wallpapers and builds their commands. Throughout, -1 means no product, while 0 is a valid
// number.
TEST(TrayLogic, TheParameterIsAProductNumberInDigits) {
  const struct {
    const char* text;
    int32_t id;
  } cases[] = {{"0007", 7}, {"7", 7},           {"0000", 0}, {"123456789", 123456789},
               {"", -1},    {"1234567890", -1}, {"-7", -1},  {"7a", -1},
               {" 7", -1},  {"/s", -1},         {"0x10", -1}};
  for (const auto& c : cases) EXPECT_EQ(ParseProductParameter(c.text), c.id) << '"' << c.text << '"';
}

TEST(TrayLogic, TheWallpaperAtStartFollowsTheParameterThenRandomThenTheCurrentOne) {
  const std::vector<SInstalledWallpaper> installed{
      {3, "Alpha", "/a/"}, {7, "Beta", "/b/"}, {9, "Gamma", "/c/"}};
  // The random pick is replaced by one that takes the last index: 3 installed gives index 2,
  // product 9.
  const auto last = [](int32_t count) { return count - 1; };
  // Current and random values differ from the expected result where a rule must win over them, so
  // a wrong order of the rules shows up.
  const struct {
    const char* what;
    int32_t parameter;
    int32_t current;
    bool random;
    int32_t chosen;
  } cases[] = {
      {"the parameter", 7, 9, true, 7},
      {"a parameter not installed: random", 5, 3, true, 9},
      {"random over the current one", -1, 3, true, 9},
      {"the current one", -1, 7, false, 7},
      {"a current one not installed: the first", -1, 4, false, 3},
      {"none current: the first", -1, -1, false, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseWallpaper(c.parameter, c.current, c.random, installed, last), c.chosen) << c.what;
  // Even a parameter and a current wallpaper that agree give -1 when the list is empty.
  EXPECT_EQ(ChooseWallpaper(7, 7, false, {}, last), -1) << "nothing installed";
  EXPECT_EQ(ChooseWallpaper(-1, -1, true, installed, [](int32_t) { return 99; }), 3) << "a pick out of range";
}

TEST(TrayLogic, OnlyAnimatedWallpapersAreListedAndRunWithTheirSwitch) {
  const CTempDir dir;
  std::vector<SProductRecord> records(3);
  const struct {
    int32_t kind;
    int32_t id;
    const char* name;
  } rows[] = {{1, 4, "Emberlyn"}, {0, 5, "Saver"}, {1, 6, "Tide"}};
  // Kind 1 marks the records expected in the list; the kind 0 record sits between them, so
  // filtering must also keep the order.
  for (size_t i = 0; i < records.size(); ++i) {
    records[i] = SProductRecord{};
    records[i].kind = rows[i].kind;
    records[i].productId = rows[i].id;
    std::snprintf(records[i].name, sizeof records[i].name, "%s", rows[i].name);
    std::snprintf(records[i].folder, sizeof records[i].folder, "/themes/%s/", rows[i].name);
  }
  ASSERT_TRUE(SaveCatalogue(dir / "products.dat", records.data(), 3));
  CProductCatalogue catalogue;
  ASSERT_TRUE(catalogue.Load(dir / "products.dat"));
  const std::vector<SInstalledWallpaper> list = InstalledWallpapers(catalogue);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].productId, 4);
  EXPECT_EQ(list[1].name, "Tide");
  // The program is the folder, which already ends in a slash, followed by the product name. The
  // commands are compared, not run.
  EXPECT_EQ(WallpaperCommand(list[0]), (std::vector<std::string>{"/themes/Emberlyn/Emberlyn", "/s"}));
  EXPECT_EQ(SettingsCommand(list[0]), (std::vector<std::string>{"/themes/Emberlyn/Emberlyn"}));
}

TEST(TrayLogic, ADyingWallpaperRestartsAtMostThreeTimesAMinute) {
  CRestartPolicy policy;
  EXPECT_FALSE(policy.AllowRestart(1000, true)) << "a clean exit is not restarted";
  EXPECT_TRUE(policy.AllowRestart(1000, false));
  EXPECT_TRUE(policy.AllowRestart(2000, false));
  EXPECT_TRUE(policy.AllowRestart(3000, false));
  EXPECT_FALSE(policy.AllowRestart(4000, false));
  EXPECT_FALSE(policy.AllowRestart(60999, false)) << "the first restart is not a minute old yet";
  // The restart at 1000 is now exactly 60000 old and no longer counts. The refusals at 4000 and
  // 60999 must not count either, or the limit would still be reached.
  EXPECT_TRUE(policy.AllowRestart(61000, false));
  policy.Reset();
  // Without the reset, the restarts at 2000, 3000 and 61000 would still fill the minute.
  EXPECT_TRUE(policy.AllowRestart(61001, false)) << "a wallpaper chosen again starts a fresh count";

  // Across the wrap of the tick count.
  CRestartPolicy wrapped;
  // Ages must come from unsigned subtraction: 0x10 - 0xFFFFFF00 is 0x110, or 272 ticks, so all
  // three restarts lie within one minute and the fourth is refused.
  for (uint32_t t : {0xFFFFFF00u, 0xFFFFFF80u, 0x10u}) EXPECT_TRUE(wrapped.AllowRestart(t, false));
  EXPECT_FALSE(wrapped.AllowRestart(0x20u, false));
}

TEST(TrayLogic, ASecondStartHandsOverItsParameterAsOneLine) {
  EXPECT_EQ(SecondStartMessage("0007"), "0007");
  EXPECT_EQ(ReadSecondStartMessage(SecondStartMessage("0007")), 7);
  EXPECT_EQ(ReadSecondStartMessage(SecondStartMessage("")), -1);
  // A parameter cannot add lines of its own.
  EXPECT_EQ(SecondStartMessage("12\n34\r"), "1234");
  EXPECT_EQ(ReadSecondStartMessage("0009"), 9) << "a line without its end";
  // The first line decides; a valid number on a later line is not picked up.
  EXPECT_EQ(ReadSecondStartMessage("garbage\n0007\n"), -1);
}

}  // namespace

// The built TavrinTray with two stand-in wallpapers in its catalogue: it
// starts the current one with "/s", starts it again after a crash, switches
// to the one a second start names (writing wallpapers.dat), and stops its
// wallpaper when it ends. Qt's offscreen platform has no tray host, which the
// program says once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "manager/StateFiles.h"
#include "shared/catalogue/ProductCatalogue.h"
#include "tests/player/app/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class TrayProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all);
    std::vector<SProductRecord> records;
    const struct {
      int32_t kind;
      int32_t id;
      const char* name;
    } rows[] = {{1, 7, "Alpha"}, {0, 8, "Saver"}, {1, 9, "Beta"}};
    for (const auto& row : rows) {
      SProductRecord r{};
      r.kind = row.kind;
      r.productId = row.id;
      r.version = 100;
      std::snprintf(r.name, sizeof r.name, "%s", row.name);
      const std::string folder = dir_ / row.name;
      std::snprintf(r.folder, sizeof r.folder, "%s/", folder.c_str());
      fs::create_directories(folder);
      fs::copy_file(OV_STAND_IN_WALLPAPER, folder + "/" + row.name);
      records.push_back(r);
    }
    const std::string database = dir_ / "system/Tavrin/DataBase";
    fs::create_directories(database);
    ASSERT_TRUE(
        SaveCatalogue(database + "/products.dat", records.data(), static_cast<int32_t>(records.size())));
    ASSERT_TRUE(WriteCurrentWallpaper(Wallpapers(), 7));
  }

  CProgramRun::Changes Environment() const {
    return {{"TAVRIN_SYSTEM_DIR", dir_ / "system"},
            {"XDG_RUNTIME_DIR", dir_ / "run"},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"STANDIN_LOG", dir_ / "standin.log"},
            {"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"}};
  }

  std::string Wallpapers() const { return dir_ / "system/Tavrin/wallpapers.dat"; }

  // The pid of the n-th (from 1) line that begins with prefix, waiting up to
  // ten seconds; 0 when it does not come.
  int PidOfLine(const std::string& prefix, int n) const {
    for (int i = 0; i < 1000; ++i) {
      std::istringstream in(ReadWholeFile(dir_ / "standin.log"));
      int seen = 0;
      for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0 && ++seen == n) return std::atoi(line.c_str() + line.rfind(' ') + 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  CTempDir dir_;
};

TEST_F(TrayProgramTest, KeepsOneWallpaperRunningSwitchesOnASecondStartAndStopsIt) {
  CProgramRun tray;
  ASSERT_TRUE(tray.Start(OV_TRAY_PROGRAM, {}, Environment(), dir_.Str(), dir_ / "tray.txt"));
  const int first = PidOfLine("started Alpha /s ", 1);
  ASSERT_GT(first, 0) << ReadWholeFile(dir_ / "tray.txt");

  // A crash: the wallpaper is started again.
  ASSERT_EQ(kill(first, SIGKILL), 0);
  const int second = PidOfLine("started Alpha /s ", 2);
  ASSERT_GT(second, 0) << ReadWholeFile(dir_ / "tray.txt");
  EXPECT_NE(second, first);

  // A second start with a product number hands it over and ends.
  CProgramRun again;
  ASSERT_TRUE(again.Start(OV_TRAY_PROGRAM, {"0009"}, Environment(), dir_.Str(), dir_ / "again.txt"));
  EXPECT_EQ(again.Wait(20), 0) << ReadWholeFile(dir_ / "again.txt");
  const int beta = PidOfLine("started Beta /s ", 1);
  ASSERT_GT(beta, 0) << ReadWholeFile(dir_ / "tray.txt");
  EXPECT_EQ(PidOfLine("stopped ", 1), second) << "the wallpaper before is stopped";
  EXPECT_EQ(ReadWholeFile(Wallpapers()), std::string("\x01\x09\x00\x00\x00", 5));

  // Ending the tray ends its wallpaper.
  ASSERT_TRUE(tray.Signal(SIGTERM));
  EXPECT_EQ(tray.Wait(20), 0);
  EXPECT_EQ(PidOfLine("stopped ", 2), beta);
  EXPECT_NE(kill(beta, 0), 0);

  const std::string said = ReadWholeFile(dir_ / "tray.txt");
  const std::string noTray = "no system tray is available";
  ASSERT_NE(said.find(noTray), std::string::npos) << said;
  EXPECT_EQ(said.find(noTray, said.find(noTray) + 1), std::string::npos) << "said once";
  // Three starts in all: no wallpaper ran beside another.
  std::istringstream in(ReadWholeFile(dir_ / "standin.log"));
  int starts = 0;
  for (std::string line; std::getline(in, line);) starts += line.rfind("started ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(starts, 3);
}

TEST_F(TrayProgramTest, AParameterNamesTheWallpaperAndBecomesTheCurrentOne) {
  CProgramRun tray;
  ASSERT_TRUE(tray.Start(OV_TRAY_PROGRAM, {"0009"}, Environment(), dir_.Str(), dir_ / "tray.txt"));
  ASSERT_GT(PidOfLine("started Beta /s ", 1), 0) << ReadWholeFile(dir_ / "tray.txt");
  EXPECT_EQ(ReadCurrentWallpaper(Wallpapers()), 9);
  ASSERT_TRUE(tray.Signal(SIGTERM));
  EXPECT_EQ(tray.Wait(20), 0);
}

}  // namespace

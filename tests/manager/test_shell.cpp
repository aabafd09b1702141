// The main window's logic: pages per tab, the tab rule, messages, start-up
// options and the autostart entry.
#include "manager/Shell.h"
#include "os/Settings.h"
#include "tests/manager/ManagerFixture.h"

namespace {

class ShellTest : public ManagerFixture {
 protected:
  // The files must exist before the start-up message, because the load it starts reads them. The
  // listing offers 3, 7, 8 and 9, and the catalogue holds 7 and 9, so 3 and 8 remain to try.
  void SetUp() override {
    ManagerFixture::SetUp();
    StandInTool("Syncora");
    StandInTool("Rovel");
    // Two wallpapers installed (one of them the current one), no screensaver.
    WriteWholeFile(InTavrin("DataBase/update.txt"),
                   "ss 3 100 Frost\nad 7 108 Ember\nad 8 100 Tide\nad 9 100 Sea\n");
    WriteCatalogue({Record(1, 7, 108, "Ember", "/opt/"), Record(1, 9, 100, "Sea", "/opt/")});
    WriteWholeFile(InTavrin("wallpapers.dat"), std::string("\x01\x09\x00\x00\x00", 5));
    shell.Start();
    shell.HandleMessage(kMessageStartupLoad);
  }
  // Keeps the order of the page, so the comparisons also check the order of the entries.
  static std::vector<int32_t> Ids(const SPage& page) {
    std::vector<int32_t> ids;
    for (const SListedProduct& entry : page.entries) ids.push_back(entry.productId);
    return ids;
  }
  CTavrinShell shell{nullptr};
};

// The notes appear for a kind with nothing installed, here the screensavers. ShowTab shows that
// empty page when asked for it directly; moving on to the other inner tab is left to InnerTabFor.
TEST_F(ShellTest, EachTabShowsItsPage) {
  struct Case {
    int outer, inner;
    std::vector<int32_t> ids;
    bool notes, innerTabs, settings, news;
  } cases[] = {
      {kTabNews, kTabInstalled, {}, false, false, false, true},
      {kTabScreensavers, kTabInstalled, {}, true, true, false, false},
      {kTabScreensavers, kTabTryIt, {3}, false, true, false, false},
      {kTabWallpapers, kTabInstalled, {7, 9}, false, true, false, false},
      {kTabWallpapers, kTabTryIt, {8}, false, true, false, false},
      {kTabSettings, kTabInstalled, {}, false, false, true, false},
  };
  for (const Case& c : cases) {
    const SPage page = shell.ShowTab(c.outer, c.inner);
    EXPECT_EQ(Ids(page), c.ids) << c.outer << "/" << c.inner;
    EXPECT_EQ(page.notes, c.notes) << c.outer << "/" << c.inner;
    EXPECT_EQ(page.innerTabs, c.innerTabs) << c.outer << "/" << c.inner;
    // The start-up group has no column of its own because it appears exactly where the inner tabs
    // do.
    EXPECT_EQ(page.startupGroup, c.innerTabs) << c.outer << "/" << c.inner;
    EXPECT_EQ(page.products, !c.settings && !c.news) << c.outer << "/" << c.inner;
    EXPECT_EQ(page.settings, c.settings);
    EXPECT_EQ(page.news, c.news);
  }
  EXPECT_EQ(shell.ShowTab(kTabSettings, 0).commentsAddress, CTavrinShell::CommentsAddress());
  // Detected from wallpapers.dat during the start-up load in SetUp.
  EXPECT_EQ(shell.Data().CurrentWallpaper(), 9);
}

// Only a request for the installed tab of an empty kind is changed. A request for the try-it tab
// stays, and so does one on a tab without products.
TEST_F(ShellTest, KindWithNothingInstalledOpensTryIt) {
  EXPECT_EQ(shell.InnerTabFor(kTabScreensavers, kTabInstalled), kTabTryIt);
  EXPECT_EQ(shell.InnerTabFor(kTabWallpapers, kTabInstalled), kTabInstalled);
  EXPECT_EQ(shell.InnerTabFor(kTabWallpapers, kTabTryIt), kTabTryIt);
  EXPECT_EQ(shell.InnerTabFor(kTabNews, kTabInstalled), kTabInstalled);
}

TEST_F(ShellTest, MessagesReloadOrDetect) {
  std::vector<std::string> args;
  // Takes the launch made in SetUp off the record, so the next check sees the one caused by the
  // refresh.
  ASSERT_TRUE(Recorded("Syncora", args));  // the start-up load
  EXPECT_TRUE(args.empty());
  EXPECT_TRUE(shell.HandleMessage(kMessageRefresh));
  ASSERT_TRUE(Recorded("Syncora", args));
  EXPECT_EQ(args, std::vector<std::string>{"/m"});
  EXPECT_TRUE(shell.HandleMessage(kMessageReload));
  ASSERT_TRUE(Recorded("Syncora", args));
  EXPECT_TRUE(args.empty());

  WriteWholeFile(InTavrin("wallpapers.dat"), std::string("\x01\x07\x00\x00\x00", 5));
  // Detection returns false, unlike the two loads, yet the changed file has been read again: the
  // wallpaper goes from 9 to 7.
  EXPECT_FALSE(shell.HandleMessage(kMessageDetectDefaults));
  EXPECT_EQ(shell.Data().CurrentWallpaper(), 7);
  // Both numbers lie outside the window's own messages and must be left to others.
  EXPECT_FALSE(IsWindowMessage(1033));
  EXPECT_FALSE(IsWindowMessage(1038));
}

// random.dat holds four bytes, the first for screensavers and the second for wallpapers. Each
// toggle returns the new state and writes the file at once, without touching the other option.
TEST_F(ShellTest, StartupOptionsAndAutorunAreStored) {
  EXPECT_EQ(ReadWholeFile(InTavrin("random.dat")), std::string(4, '\0'));  // written at start
  EXPECT_TRUE(shell.ToggleStartupOption(kTabWallpapers));
  EXPECT_EQ(ReadWholeFile(InTavrin("random.dat")), std::string("\x00\x01\x00\x00", 4));
  EXPECT_TRUE(shell.ShowTab(kTabWallpapers, 0).startupChecked);
  EXPECT_FALSE(shell.ShowTab(kTabScreensavers, 0).startupChecked);
  EXPECT_TRUE(shell.ToggleStartupOption(kTabScreensavers));
  EXPECT_FALSE(shell.ToggleStartupOption(kTabWallpapers));
  // Wallpapers were switched off again while screensavers stayed on, so just the first byte is 1.
  EXPECT_EQ(ReadWholeFile(InTavrin("random.dat")), std::string("\x01\x00\x00\x00", 4));

  EXPECT_FALSE(shell.Autorun());
  shell.SetAutorun(true);
  // The autostart entry holds the full path of the tray program.
  EXPECT_EQ(os::ReadAutostart("TavrinTray"), InTavrin("TavrinTray"));
  shell.SetAutorun(false);
  // Switching off keeps the entry file, so the choice itself stays stored on disk.
  EXPECT_TRUE(std::filesystem::exists(dir / "config/autostart/TavrinTray.desktop"));
  // A second shell shares no memory with the first, so its answer must come from what was stored.
  CTavrinShell again{nullptr};
  again.Start();
  EXPECT_FALSE(again.Autorun());
}

}  // namespace

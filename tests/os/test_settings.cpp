// The settings store's INI files, the autostart entries and whole-file saves.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "os/Settings.h"
#include "tests/support/TempDir.h"

namespace {

// Each test gets a fresh folder as its configuration home, so the store's files appear below
// dir/App and the autostart entries below dir/autostart, where the tests read and write them
// directly.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", dir.Str().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
  CTempDir dir;
};

TEST_F(SettingsTest, ValuesPerHiveAndKeyIgnoringCase) {
  std::string value;
  EXPECT_FALSE(
      os::ReadSetting("App", os::EHive::CurrentUser, "Control Panel\\Desktop", "SCRNSAVE.EXE", value));
  ASSERT_TRUE(
      os::WriteSetting("App", os::EHive::CurrentUser, "Control Panel\\Desktop", "SCRNSAVE.EXE", "/a b=c"));
  ASSERT_TRUE(os::WriteSetting("App", os::EHive::CurrentUser, "Software\\App", "Host", "h:1"));
  ASSERT_TRUE(os::WriteSetting("App", os::EHive::CurrentUser, "control panel\\desktop", "Other", "x"));
  ASSERT_TRUE(
      os::WriteSetting("App", os::EHive::CurrentUser, "Control Panel\\Desktop", "scrnsave.exe", "/new"));
  // The spelling written first is the one that stays. "control panel\desktop" adds Other to the
  // existing section, and "scrnsave.exe" replaces the value on the SCRNSAVE.EXE line instead of
  // adding a second one.
  EXPECT_EQ(ReadWholeFile(dir / "App/HKEY_CURRENT_USER.ini"),
            "[Control Panel\\Desktop]\nSCRNSAVE.EXE=/new\nOther=x\n\n[Software\\App]\nHost=h:1\n");

  ASSERT_TRUE(
      os::ReadSetting("App", os::EHive::CurrentUser, "CONTROL PANEL\\DESKTOP", "ScrnSave.exe", value));
  EXPECT_EQ(value, "/new");
  // Each hive has a file of its own, so a value of the current user is not found under the local
  // machine.
  EXPECT_FALSE(
      os::ReadSetting("App", os::EHive::LocalMachine, "Control Panel\\Desktop", "SCRNSAVE.EXE", value));
  ASSERT_TRUE(os::ReadSetting("App", os::EHive::CurrentUser, "Software\\App", "Host", value));
  EXPECT_EQ(value, "h:1");

  // A text that would add lines or a value is refused, and the file stays.
  for (const auto& bad :
       {std::pair<std::string, std::string>{"Host", "a\nHost=evil"}, {"Ho=st", "x"}, {"", "x"}})
    EXPECT_FALSE(os::WriteSetting("App", os::EHive::CurrentUser, "Software\\App", bad.first, bad.second));
  ASSERT_TRUE(os::ReadSetting("App", os::EHive::CurrentUser, "Software\\App", "Host", value));
  EXPECT_EQ(value, "h:1");
}

TEST_F(SettingsTest, ReadsFilesWrittenByHand) {
  // The sample mixes what an editor may leave behind: a comment, CRLF line ends, indentation and a
  // line without an equals sign, which must not stop the reading of what follows.
  WriteWholeFile(dir / "App/HKEY_LOCAL_MACHINE.ini",
                 "; comment\r\n[Key]\r\n  Name = spaced value \r\nbroken line\r\n[Key2]\r\nName=two\r\n");
  std::string value;
  ASSERT_TRUE(os::ReadSetting("App", os::EHive::LocalMachine, "Key", "Name", value));
  // Blanks around the name are dropped, but those of the value belong to it. Only the carriage
  // return is cut from its end.
  EXPECT_EQ(value, " spaced value ");
  ASSERT_TRUE(os::ReadSetting("App", os::EHive::LocalMachine, "Key2", "name", value));
  EXPECT_EQ(value, "two");
}

TEST_F(SettingsTest, ConcurrentWritersLoseNoValue) {
  // The manager and the tray program write the same file.
  constexpr int kWriters = 12;
  // Twelve processes with ten values each make 120 different names in one section of one file.
  // Saving one value must keep those already there, so without a lock held from reading to saving,
  // one process could write back an old copy and drop another's value.
  constexpr int kValues = 10;
  pid_t children[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    children[w] = fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      for (int v = 0; v < kValues; ++v)
        if (!os::WriteSetting("App", os::EHive::CurrentUser, "Key",
                              "w" + std::to_string(w) + "v" + std::to_string(v), "x"))
          _exit(2);
      // The child has to end here, or it would go on with the rest of the test as a second test
      // program. _exit also skips the exit handlers and buffered output inherited from the parent.
      // Status 2 above reports a refused write.
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal fails here too, not only one with a nonzero status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::string value;
  for (int w = 0; w < kWriters; ++w)
    for (int v = 0; v < kValues; ++v)
      EXPECT_TRUE(os::ReadSetting("App", os::EHive::CurrentUser, "Key",
                                  "w" + std::to_string(w) + "v" + std::to_string(v), value))
          << w << " " << v;
}

TEST_F(SettingsTest, AFileThatIsNoRegularFileIsNeitherWaitedOnNorReplaced) {
  std::filesystem::create_directories(dir / "App");
  const std::string pipe = dir / "App/HKEY_CURRENT_USER.ini";
  // Opening a pipe for reading normally blocks until a writer comes, so a plain open would hang
  // the test. The last check shows that a save did not put a regular file in its place.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string value;
  EXPECT_FALSE(os::ReadSetting("App", os::EHive::CurrentUser, "Key", "Name", value));
  EXPECT_FALSE(os::WriteSetting("App", os::EHive::CurrentUser, "Key", "Name", "x"));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST_F(SettingsTest, AutostartEntryIsKeptWhenSwitchedOff) {
  EXPECT_EQ(os::ReadAutostart("Tray"), "");
  ASSERT_TRUE(os::WriteAutostart("Tray", "Tray", "/opt/My Apps/Tray"));
  const std::string path = dir / "autostart/Tray.desktop";
  const std::string text = ReadWholeFile(path);
  EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=\"/opt/My Apps/Tray\"\n"), std::string::npos) << text;
  // The command is returned as it stands in the Exec line, including the quotes added on writing,
  // and not as the bare path that was passed in.
  EXPECT_EQ(os::ReadAutostart("Tray"), "\"/opt/My Apps/Tray\"");

  ASSERT_TRUE(os::WriteAutostart("Tray", "Tray", ""));
  ASSERT_TRUE(std::filesystem::exists(path));
  // An empty command switches the entry off: the file stays, with an empty Exec and Hidden=true.
  EXPECT_NE(ReadWholeFile(path).find("Exec=\nHidden=true\n"), std::string::npos);
  EXPECT_EQ(os::ReadAutostart("Tray"), "");

  // An entry that is there and not hidden, with a command, reads as on.
  WriteWholeFile(path, "[Desktop Entry]\nExec=/usr/bin/tray\nHidden=true\n");
  // Hidden=true outweighs a command that is present.
  EXPECT_EQ(os::ReadAutostart("Tray"), "");
  WriteWholeFile(path, "[Desktop Entry]\nExec=/usr/bin/tray\n");
  EXPECT_EQ(os::ReadAutostart("Tray"), "/usr/bin/tray");
  // The line break would start a new line in the entry file, so the command is refused.
  EXPECT_FALSE(os::WriteAutostart("Tray", "Tray", "/a\nb"));
}

}  // namespace

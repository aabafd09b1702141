// The whole Tavrin program on an X display: one copy per session, the tray
// program started at every start, a second start restoring the first's
// window, messages posted from outside, the end on a close signal.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/manager/ManagerFixture.h"
#include "tests/support/RunProgram.h"

extern char** environ;

namespace {

using Args = std::vector<std::string>;

class TavrinProgram : public ManagerFixture {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
    ManagerFixture::SetUp();
    for (const char* tool : {"TavrinTray", "Syncora", "Rovel"}) StandInTool(tool);
    std::filesystem::create_directories(dir / "runtime");
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
    WriteWholeFile(InTavrin("DataBase/update.txt"), "ad 7 108 Ember\n");
    environment = {"TAVRIN_SYSTEM_DIR=" + System(), "XDG_CONFIG_HOME=" + (dir / "config"),
                   "XDG_CACHE_HOME=" + (dir / "cache"), "XDG_RUNTIME_DIR=" + (dir / "runtime"),
                   "TAVRIN_WEB_SERVER=127.0.0.1:9", "QT_QPA_PLATFORM=xcb",
                   // The program has the leak check's rules for the display's
                   // libraries, so it runs under the check like the others.
                   "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"};
  }
  void TearDown() override {
    helpers.push_back(pid);
    for (pid_t child : helpers) {
      if (child <= 0) continue;
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    ManagerFixture::TearDown();
  }

  // Starts a program with the test's environment over this process's.
  pid_t Spawn(std::vector<std::string> argv) const {
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& own : environment)
        replaced = replaced || entry.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0;
      if (!replaced) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return 0;
    return child;
  }
  void Start() {
    pid = Spawn({OV_TAVRIN_PATH});
    ASSERT_GT(pid, 0);
  }
  static void Stop(pid_t child) {
    if (child <= 0) return;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
  SProgramRun Run(const Args& args) const { return RunProgram(OV_TAVRIN_PATH, args, dir.Str(), environment); }
  // Waits until the running copy takes messages.
  bool Answers() const {
    for (int i = 0; i < 100; ++i) {
      if (Run({"--post", "1035"}).code == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::vector<std::string> environment;
  pid_t pid = 0;
  std::vector<pid_t> helpers;  // the display and window manager of a test
};

// The windows of that title that are shown on the display.
std::string VisibleWindows(const std::string& display) {
  return RunProgram("xdotool", {"search", "--onlyvisible", "--name", "Corvane Tavrin"}, "/",
                    {"DISPLAY=" + display})
      .out;
}

TEST_F(TavrinProgram, SecondStartRestoresTheMinimisedWindow) {
  if (RunProgram("sh",
                 {"-c", "command -v Xvfb && command -v openbox && command -v xdotool && command -v wmctrl"},
                 "/")
          .code != 0)
    GTEST_SKIP() << "needs Xvfb, openbox, xdotool and wmctrl";
  // A display of the test's own with a window manager, so that minimising a
  // window touches no test beside this one. Xvfb writes the number it took.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t xvfb = Spawn(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
  helpers.push_back(xvfb);
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty());
  const std::string display = ":" + number;
  environment.push_back("DISPLAY=" + display);
  helpers.push_back(Spawn({"openbox"}));
  // The window manager runs once it answers for the display.
  bool managed = false;
  for (int i = 0; i < 100 && !managed; ++i) {
    managed = RunProgram("wmctrl", {"-m"}, "/", {"DISPLAY=" + display}).code == 0;
    if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(managed);
  Start();
  ASSERT_TRUE(Answers());
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    window = VisibleWindows(display);
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(window.empty());
  window = window.substr(0, window.find('\n'));
  // The window manager may still be starting: minimise until it took.
  for (int i = 0; i < 50 && !VisibleWindows(display).empty(); ++i) {
    RunProgram("xdotool", {"windowminimize", window}, "/", {"DISPLAY=" + display});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(VisibleWindows(display), "");

  EXPECT_EQ(Run({}).code, 0);
  std::string shown;
  for (int i = 0; i < 50 && shown.empty(); ++i) {
    shown = VisibleWindows(display);
    if (shown.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(shown, window + "\n");
  Stop(pid);
  pid = 0;
}

TEST_F(TavrinProgram, OneCopyTakesMessagesAndEndsOnASignal) {
  EXPECT_EQ(Run({"--post", "1034"}).code, 1);  // no copy runs yet
  Start();
  ASSERT_TRUE(Answers());
  Args args;
  ASSERT_TRUE(Recorded("TavrinTray", args));
  EXPECT_EQ(args, Args{});
  ASSERT_TRUE(Recorded("Syncora", args));  // the start-up load
  EXPECT_EQ(args, Args{});
  ASSERT_TRUE(Recorded("Rovel", args));

  // A second start hands over to the first, and starts the tray program again.
  const SProgramRun second = Run({});
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_TRUE(Recorded("TavrinTray", args));
  EXPECT_EQ(kill(pid, 0), 0);  // the first still runs

  // 1036 is the Refresh button: the catalogue updater gets "/m".
  EXPECT_EQ(Run({"--post", "1036"}).code, 0);
  ASSERT_TRUE(Recorded("Syncora", args));
  EXPECT_EQ(args, Args{"/m"});
  EXPECT_EQ(Run({"--post", "1034"}).code, 0);
  ASSERT_TRUE(Recorded("Syncora", args));
  EXPECT_EQ(args, Args{});

  EXPECT_EQ(Run({"--post", "x"}).code, 2);
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Run({"--post", "1034"}).code, 1);
}

}  // namespace

// The whole Tavrin program on an X display: one copy per session, the tray
// program started at every start, a second start restoring the first's
// window, messages posted from outside, the end on a close signal, the
// Autorun box worked from the keyboard.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/Settings.h"
#include "tests/manager/ManagerFixture.h"
#include "tests/support/RunProgram.h"

extern char** environ;

namespace {

using Args = std::vector<std::string>;

// Waits up to twenty seconds for what another process brings about.
template <class Condition>
bool Eventually(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// True when every program named (separated by spaces) is installed.
bool Installed(const std::string& programs) {
  const std::string script = "for p in " + programs + "; do command -v $p || exit 1; done";
  return RunProgram("sh", {"-c", script}, "/").code == 0;
}

SProgramRun Xdotool(const std::string& display, const Args& args) {
  return RunProgram("xdotool", args, "/", {"DISPLAY=" + display});
}

// The windows of that title that are shown on the display.
std::string VisibleWindows(const std::string& display) {
  return Xdotool(display, {"search", "--onlyvisible", "--name", "Corvane Tavrin"}).out;
}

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
    // The programs end before the display they run on.
    helpers.push_back(pid);
    for (auto child = helpers.rbegin(); child != helpers.rend(); ++child) {
      if (*child <= 0) continue;
      kill(*child, SIGKILL);
      waitpid(*child, nullptr, 0);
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

  // A display of the test's own, where the programs run from then on: what
  // the test minimises or types there touches no other test. The server
  // keeps going when its last client leaves: one that resets then turns the
  // next client away (the program started anew, a window manager starting
  // while a check connects and leaves).
  std::string OwnDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    helpers.push_back(Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp", "-noreset"}));
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return {};
    environment.push_back("DISPLAY=:" + number);
    return ":" + number;
  }
  // The first window shown on the display, waiting for it.
  static std::string ShownWindow(const std::string& display) {
    std::string windows;
    Eventually([&] { return !(windows = VisibleWindows(display)).empty(); });
    return windows.substr(0, windows.find('\n'));
  }

  // Starts the program and moves the keyboard focus to the Settings page's
  // Autorun box as a user would: the outer tabs take the focus first, Right
  // goes to the next tab, Tab on to the next control shown.
  void FocusAutorunBox(const std::string& display) {
    Start();
    ASSERT_TRUE(Answers());
    Args args;
    ASSERT_TRUE(Recorded("Syncora", args));
    // Messages wait while the start-up load runs, and it ends on the News
    // page: once a refresh asked for now runs, no load turns the page back.
    ASSERT_EQ(Run({"--post", "1036"}).code, 0);
    ASSERT_TRUE(Recorded("Syncora", args));
    ASSERT_EQ(args, Args{"/m"});
    const std::string window = ShownWindow(display);
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(Xdotool(display, {"windowfocus", "--sync", window}).code, 0);
    ASSERT_EQ(Xdotool(display, {"key", "Right", "Right", "Right", "Tab"}).code, 0);
  }
  // Whether the tray's autostart entry comes to run the tray program (on) or
  // to be kept hidden (off).
  bool EntryBecomes(bool on) const {
    return Eventually([&] {
      return std::filesystem::exists(os::AutostartPath("TavrinTray")) &&
             os::ReadAutostart("TavrinTray") == (on ? InTavrin("TavrinTray") : std::string());
    });
  }

  std::vector<std::string> environment;
  pid_t pid = 0;
  std::vector<pid_t> helpers;  // the display and window manager of a test
};

TEST_F(TavrinProgram, SecondStartRestoresTheMinimisedWindow) {
  if (!Installed("Xvfb openbox xdotool wmctrl")) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and wmctrl";
  // A window manager on a display of the test's own, so that minimising a
  // window touches no test beside this one.
  const std::string display = OwnDisplay();
  ASSERT_FALSE(display.empty());
  helpers.push_back(Spawn({"openbox"}));
  // The window manager runs once it answers for the display.
  ASSERT_TRUE(
      Eventually([&] { return RunProgram("wmctrl", {"-m"}, "/", {"DISPLAY=" + display}).code == 0; }));
  Start();
  ASSERT_TRUE(Answers());
  const std::string window = ShownWindow(display);
  ASSERT_FALSE(window.empty());
  // The window manager may still be starting: minimise until it took.
  for (int i = 0; i < 50 && !VisibleWindows(display).empty(); ++i) {
    Xdotool(display, {"windowminimize", window});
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

TEST_F(TavrinProgram, AutorunBoxTurnsTheTrayEntryOnAndOff) {
  if (!Installed("Xvfb xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  // Keys go to the focused window: on a display of the test's own no other
  // test's window takes the focus.
  const std::string display = OwnDisplay();
  ASSERT_FALSE(display.empty());
  ASSERT_NO_FATAL_FAILURE(FocusAutorunBox(display));
  for (const bool on : {true, false, true}) {
    ASSERT_EQ(Xdotool(display, {"key", "space"}).code, 0);
    ASSERT_TRUE(EntryBecomes(on)) << (on ? "not turned on" : "not turned off");
  }
  Stop(pid);
  pid = 0;
  ASSERT_TRUE(Eventually([&] { return VisibleWindows(display).empty(); }));

  // A fresh start shows the box ticked, as the entry runs the tray: space
  // clears it.
  ASSERT_NO_FATAL_FAILURE(FocusAutorunBox(display));
  ASSERT_EQ(Xdotool(display, {"key", "space"}).code, 0);
  EXPECT_TRUE(EntryBecomes(false));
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

// A runtime folder whose path is too long for a local socket leaves the
// manager without its message endpoint: it opens its window all the same and
// says so, and messages find nobody.
TEST_F(TavrinProgram, WithoutAMessageEndpointTheWindowStillOpens) {
  if (!Installed("Xvfb xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  const std::string display = OwnDisplay();
  ASSERT_FALSE(display.empty());
  const std::filesystem::path runtime = dir / std::string(120, 'r');
  std::filesystem::create_directories(runtime);
  for (std::string& entry : environment)
    if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) entry = "XDG_RUNTIME_DIR=" + runtime.string();
  Start();
  EXPECT_FALSE(ShownWindow(display).empty());
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the manager keeps running";
  EXPECT_EQ(Run({"--post", "1035"}).code, 1);
  Stop(pid);
  pid = 0;
}

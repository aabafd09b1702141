// The whole Tavrin program on an X display: one copy per session, the tray
// program started at every start, messages posted from outside, the end on a
// close signal.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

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
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    ManagerFixture::TearDown();
  }

  void Start() {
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
    char program[] = OV_TAVRIN_PATH;
    char* argv[] = {program, nullptr};
    ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()), 0);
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
};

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

// Starting programs and opening documents: arguments arrive as given, with no
// shell between, the start never waits for the program, and no zombie stays.
#include <errno.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "os/Launch.h"
#include "tests/os/OsTestSupport.h"

namespace {

using ostest::ScopedEnv;
using ostest::TempFolderTest;

// Waits up to ten seconds for a file to hold a whole line.
std::string WaitForLine(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    if (!s.empty() && s.back() == '\n') return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

class LaunchTest : public TempFolderTest {
 protected:
  // A program that writes each of its arguments on a line of its own into
  // `out`, then a final "end" line.
  std::string MakeRecorder(const std::string& name, const std::string& out) {
    const std::string path = Root() + "/" + name;
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out
                        << ".part'\necho end >> '" << out << ".part'\nmv '" << out << ".part' '" << out
                        << "'\n";
    chmod(path.c_str(), 0755);
    return path;
  }

  static bool NoChildLeft() {
    // Every child this process made has been reaped: waitpid has none to wait for.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
  }
};

TEST_F(LaunchTest, ArgumentsArriveVerbatimAndNothingIsLeftToReap) {
  const std::string out = Root() + "/args.txt";
  const std::string program = MakeRecorder("record", out);
  ASSERT_TRUE(os::LaunchProgram({program, "two words", "$(touch x);", "'quoted'", ""}));
  EXPECT_EQ(WaitForLine(out), "two words\n$(touch x);\n'quoted'\n\nend\n");
  EXPECT_FALSE(std::filesystem::exists(Root() + "/x"));
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(LaunchTest, TheStartDoesNotWaitForTheProgram) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(os::LaunchProgram({"sleep", "3"}));  // found on PATH
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(LaunchTest, ProgramsThatCannotStartFail) {
  EXPECT_FALSE(os::LaunchProgram({}));
  EXPECT_FALSE(os::LaunchProgram({""}));
  EXPECT_FALSE(os::LaunchProgram({Root() + "/missing"}));
  EXPECT_FALSE(os::LaunchProgram({"no-such-program-anywhere"}));
  MakeFile("not-executable");
  EXPECT_FALSE(os::LaunchProgram({Root() + "/not-executable"}));
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(LaunchTest, DocumentsOpenWithTheDesktopHandler) {
  const std::string out = Root() + "/opened.txt";
  MakeRecorder("xdg-open", out);
  const std::string path = std::string(getenv("PATH") ? getenv("PATH") : "");
  ScopedEnv searchPath("PATH", (Root() + ":" + path).c_str());
  ASSERT_TRUE(os::OpenDocument("/help/a b.html"));
  EXPECT_EQ(WaitForLine(out), "/help/a b.html\nend\n");
  EXPECT_FALSE(os::OpenDocument(""));

  ScopedEnv noHandler("PATH", Root().c_str());
  std::filesystem::remove(Root() + "/xdg-open");
  EXPECT_FALSE(os::OpenDocument("/help/a.html"));
}

}  // namespace

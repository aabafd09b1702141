// The installed theme run as the wallpaper on an X display of its own for a
// few seconds: its log holds no error, warning or failure about the content (a
// missing file, a refused format, a texture or frame that is not there), so
// every file it reads is there and in a form the engine takes. Problems of
// the display itself (a missing OpenGL extension) are not the content's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/PrivateXServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

// The log's lines without their markup.
std::string LogText(const std::string& html) {
  std::string text = std::regex_replace(html, std::regex("<BR>"), "\n");
  return std::regex_replace(text, std::regex("<[^>]*>"), "");
}

TEST(ContentRun, TheInstalledThemeLogsNoProblemWithItsContent) {
  const CPrivateServer server("1024x768x24");
  ASSERT_FALSE(server.Display().empty()) << "no virtual X server";
  const CTempDir dir;
  const std::string theme = dir / "theme";
  const std::string system = "TAVRIN_SYSTEM_DIR=" + (dir / "system");
  const SProgramRun install = RunProgram(
      "bash", {std::string(SOURCE_DIR) + "/scripts/install-theme.sh", theme, BUILD_DIR}, dir.Str(), {system});
  ASSERT_EQ(install.code, 0) << install.err;
  const SProgramRun run =
      RunProgram("timeout", {"--preserve-status", "-s", "TERM", "4", "./Emberlyn", "/s"}, theme,
                 {system, "DISPLAY=" + server.Display(), "LIBGL_ALWAYS_SOFTWARE=1",
                  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1",
                  // The soundtrack plays into a sink that keeps its pace: a
                  // machine without sound output would warn of that instead.
                  "EMBERLYN_AUDIO_SINK=fakesink sync=true", "XDG_CACHE_HOME=" + (dir / "cache")});
  const std::string log = LogText(ReadWholeFile(std::filesystem::path(theme) / "Emberlyn.html"));
  ASSERT_FALSE(log.empty()) << run.err;
  const std::regex problem("Error|Warning|Failed|Incorrect|does not contain");
  const std::regex content(
      R"(Data\\|\.(mlf|srf|psf|jpg|tga|igf|mp3)\b|shader|image|model|particle|texture|sound|music)",
      std::regex::icase);
  std::istringstream lines(log);
  std::string line;
  int problems = 0;
  while (std::getline(lines, line))
    if (std::regex_search(line, problem)) {
      ++problems;
      EXPECT_FALSE(std::regex_search(line, content)) << line;
    }
  // The display's own warnings are allowed, but not many.
  EXPECT_LE(problems, 3) << log;
  EXPECT_NE(log.find("Log end"), std::string::npos) << log;
}

}  // namespace

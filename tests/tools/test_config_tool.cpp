// Runs the built ovtool's "config" subcommand on fixture files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "os/TemporaryFolder.h"
#include "tests/support/RunProgram.h"

namespace {

// Runs the built tool in a temporary folder and compares what "config" prints for a settings file,
// or how it refuses one. SetUp makes the folder and TearDown removes it with its contents, so a
// test can leave its fixtures behind. Since Run starts the tool inside that folder, the tests pass
// bare file names and can also check that nothing else was written there.
class ConfigToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = os::MakeTemporaryFolder("ov_config_tool_");
    // A fatal failure here keeps the test body from running with an empty path.
    ASSERT_FALSE(folder.empty());
  }
  void TearDown() override { os::RemoveFolderTree(folder); }

  // Runs ovtool with the arguments from the fixture folder.
  SProgramRun Run(const std::vector<std::string>& arguments) const {
    return RunProgram(OVTOOL_PATH, arguments, folder.string());
  }

  std::filesystem::path folder;
};

TEST_F(ConfigToolTest, PrintsEveryEntryAfterReadingTheFile) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the tool reads it. Binary mode keeps the \r\n as written. The lines vary spacing, a
  // trailing comment, line ends and letter case.
  std::ofstream(folder / "theme settings.ini", std::ios::binary)
      << "  v_resolutin   1024x768  // the window\n"
         "v_bpp 16\r\n"
         "V_BRIGHTNESS 0.25\n"
         "s_stop_engine 1\n"
         "t_engine_speed 2\n"
         "g_mute 1\n"
         "sc_take_screenshot\n"
         "exit now\n";
  const SProgramRun run = Run({"config", "theme settings.ini"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The whole text is compared, which fixes the order and the number format too: 0.25 comes out as
  // 0.2500. Entries the file does not mention appear with their own values, commands it names turn
  // from idle to pending, g_mute gets no row, and s_stop_engine is shown as 0 although the file
  // sets 1.
  EXPECT_EQ(run.out,
            "reset_config idle\n"
            "s_stop_engine 0\n"
            "v_resolutin 1024x768\n"
            "v_bpp 16\n"
            "v_fullscreen 1\n"
            "v_frequency 85\n"
            "v_brightness 0.2500\n"
            "v_vsync 1\n"
            "change_video_mode idle\n"
            "r_cast_shadows 1\n"
            "r_show_octree_nodes 0\n"
            "r_show_faces_edges 0\n"
            "r_show_faces_normals 0\n"
            "r_texture_anisotropy 1.0000\n"
            "c_invert_mouse 0\n"
            "c_smooth_mouse 1\n"
            "c_mouse_sensitivity 0.0100\n"
            "sc_take_screenshot pending\n"
            "sc_take_screenshot_igf idle\n"
            "sc_take_screenshot_tga idle\n"
            "sc_take_screenshot_jpg idle\n"
            "sc_take_screenshot_format 1\n"
            "sc_start_movie_record idle\n"
            "sc_stop_movie_record idle\n"
            "t_engine_speed 2.0000\n"
            "exit pending\n"
            "sc_movie_codec mjpeg\n");
  // Nothing is written beside the fixture: no log, no saved file.
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    EXPECT_EQ(name, "theme settings.ini");
  }
}

TEST_F(ConfigToolTest, RefusesWhatItCannotRead) {
  // A folder needs its own case because on POSIX systems opening one for reading can succeed, with
  // the error coming at the first read.
  std::filesystem::create_directories(folder / "a folder");
  struct {
    std::vector<std::string> arguments;
    const char* named;  // the file the message must name, or none for a usage error
  } const cases[] = {
      {{"config", "missing.ini"}, "missing.ini"},
      {{"config", "a folder"}, "a folder"},
      {{"config"}, nullptr},
      {{"config", "one.ini", "two.ini"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const SProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    // rfind with position 0 can match only at the start, so the message has to begin with the
    // tool's name and the file. The usage text may stand anywhere in the output.
    if (c.named)
      EXPECT_EQ(run.err.rfind("ovtool: " + std::string(c.named) + ": ", 0), 0u) << run.err;
    else
      EXPECT_NE(run.err.find("ovtool config FILE"), std::string::npos) << run.err;
  }
}

}  // namespace

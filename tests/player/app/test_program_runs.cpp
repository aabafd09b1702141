// Whole-program runs of the built Emberlyn in a temporary theme folder with
// its own catalogue. Runs that open a window need a display (the test command
// provides one with xvfb-run) and skip without it; the others run with no
// display at all, so their boxes go to standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/resources/PackWriter.h"
#include "shared/catalogue/ProductCatalogue.h"
#include "tests/player/app/DesktopSession.h"
#include "tests/player/app/ProgramRun.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tone.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRunSeconds = 60.0;

bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// Each text appears after the one before it.
::testing::AssertionResult InOrder(const std::string& text, std::initializer_list<const char*> parts) {
  size_t at = 0;
  for (const char* part : parts) {
    const size_t found = text.find(part, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing in order: \"" << part << "\"";
    at = found + std::string(part).size();
  }
  return ::testing::AssertionSuccess();
}

// The variable names of a configuration file, line by line.
std::vector<std::string> Names(const std::string& ini) {
  std::vector<std::string> names;
  std::istringstream in(ini);
  for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find(' ')));
  return names;
}

const std::vector<std::string> kSavedVariables = {"v_resolutin",
                                                  "v_bpp",
                                                  "v_fullscreen",
                                                  "v_frequency",
                                                  "v_brightness",
                                                  "v_vsync",
                                                  "r_cast_shadows",
                                                  "r_show_octree_nodes",
                                                  "r_show_faces_edges",
                                                  "r_show_faces_normals",
                                                  "r_texture_anisotropy",
                                                  "c_invert_mouse",
                                                  "c_smooth_mouse",
                                                  "c_mouse_sensitivity",
                                                  "sc_take_screenshot_format",
                                                  "sc_movie_codec",
                                                  "r_max_fps",
                                                  "r_pause_covered",
                                                  "s_pause_music_fullscreen",
                                                  "v_span_monitors",
                                                  "g_mute",
                                                  "g_play_original_soundtrack",
                                                  "g_user_soundtrack_path",
                                                  "g_screensaver_exist_on"};

// The first line a shell command prints, without its line end.
std::string CommandLine(const std::string& command) {
  const std::string out = CommandOutput(command);
  return out.substr(0, out.find('\n'));
}

std::string DefaultRecord() {
  std::string bytes(264, '\0');
  bytes[4] = 1;  // playOriginal
  return bytes;
}

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(theme_);
    fs::copy_file(OV_EMBERLYN_PROGRAM, program_);
    // SDL's video start leaves a block of the desktop bus library behind.
    WriteWholeFile(dir_ / "lsan.supp", "leak:libdbus-1.so\n");
  }

  void WriteCatalogue(std::initializer_list<std::pair<int32_t, const char*>> records) {
    std::vector<SProductRecord> list;
    int32_t id = 1;
    for (const auto& [kind, name] : records) {
      SProductRecord r{};
      r.kind = kind;
      r.productId = id++;
      r.version = 100;
      std::snprintf(r.name, sizeof r.name, "%s", name);
      std::snprintf(r.folder, sizeof r.folder, "%s/", theme_.c_str());
      list.push_back(r);
    }
    const std::string path = dir_ / "system/Tavrin/DataBase/products.dat";
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(SaveCatalogue(path, list.data(), static_cast<int32_t>(list.size())));
  }

  CProgramRun::Changes Environment(bool display) const {
    CProgramRun::Changes changes{
        {"TAVRIN_SYSTEM_DIR", dir_ / "system"},
        {"XDG_CACHE_HOME", dir_ / "cache"},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
        {"LSAN_OPTIONS", "suppressions=" + (dir_ / "lsan.supp")},
        // The program keeps the driver's module loaded, so the leak check
        // runs on a drawing program too.
        {"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"},
        // The dialogs open on the display given here, never on a platform
        // the test command chose for the unit tests.
        {"QT_QPA_PLATFORM", std::nullopt},
    };
    if (!display) {
      changes["DISPLAY"] = std::nullopt;
      changes["WAYLAND_DISPLAY"] = std::nullopt;
    }
    return changes;
  }

  int Run(const std::vector<std::string>& args, CProgramRun::Changes changes) {
    CProgramRun run;
    if (!run.Start(program_, args, changes, dir_.Str(), Stderr())) return -100;
    return run.Wait(kRunSeconds);
  }

  // Frames run once the OpenGL subsystem has been set up.
  bool WaitForFrames() const { return WaitForLog("...Maximal texture size: "); }
  // Without the theme's content the scene's last missing file is reported
  // just before the first frame.
  bool WaitForScene() const { return WaitForLog("Particle Systems\\flame.psf"); }
  // Up to 30 seconds for a text to appear in the run's log.
  bool WaitForLog(const std::string& text) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Log().find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Log().find(text) != std::string::npos;
  }

  // Starts the installed theme as the wallpaper on a desktop session of the
  // test's own and waits until its scene is placed.
  void StartWallpaper(const CDesktopSession& session, CProgramRun& run) {
    WriteCatalogue({{1, "Emberlyn"}});
    WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
    CProgramRun::Changes changes = Environment(true);
    changes["DISPLAY"] = session.Display();
    ASSERT_TRUE(run.Start(program_, {"/s"}, changes, dir_.Str(), Stderr()));
    ASSERT_TRUE(WaitForScene()) << ReadWholeFile(Stderr());
  }

  std::string Stderr() const { return dir_ / "stderr.txt"; }
  std::string InTheme(const char* name) const { return theme_ + "/" + name; }
  std::string Log() const { return ReadWholeFile(InTheme("Emberlyn.html")); }

  CTempDir dir_;
  std::string theme_ = dir_ / "theme";
  std::string program_ = theme_ + "/Emberlyn";
};

// A run whose configuration holds "exit" draws one frame and ends in order.
TEST_F(ProgramRunTest, OneFrameRunsEndInOrder) {
  // An X server of the test's own: a window of a test running beside it
  // would cover the wallpaper, which then draws no frame.
  if (CommandLine("command -v Xvfb").empty()) GTEST_SKIP() << "needs Xvfb";
  CPrivateServer server("1024x768x24");
  ASSERT_FALSE(server.Display().empty());
  CProgramRun::Changes changes = Environment(true);
  changes["DISPLAY"] = server.Display();
  struct Case {
    const char* sw;
    bool wallpaper;  // a child of the desktop: no mode change, nothing to restore
    bool triesFull;  // v_fullscreen 1 is honoured
  };
  const Case cases[] = {{"/s", true, false}, {"/w", false, false}, {"/x", false, true}};
  WriteCatalogue({{1, "Emberlyn"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sw);
    WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
    // Other tests' full-screen windows on the same display would cover the
    // wallpaper, which then draws no frame before it ends.
    WriteWholeFile(InTheme("Emberlyn.ini"), "exit\nv_fullscreen 1\nr_pause_covered 0\n");
    fs::remove(InTheme("Emberlyn.html"));

    EXPECT_EQ(Run({c.sw}, changes), 0) << ReadWholeFile(Stderr());
    const std::string log = Log();
    EXPECT_TRUE(InOrder(
        log, {"Emberlyn Log", "Initialization of File Manager...", "OpenGL window creation:",
              "...Registering the window class...", "...Creating a OpenGL rendering context...",
              "...Activating the OpenGL rendering context...", "Initialization of OpenGL subsystem...",
              "...Vendor: ", "...Maximal texture size: ", "Exiting...",
              "OpenGL window destroying:", "...Releasing window...", "Log end"}));
    EXPECT_EQ(log.find("...Changing video settings...") == std::string::npos, c.wallpaper);
    EXPECT_EQ(log.find("...Restoring video mode...") == std::string::npos, c.wallpaper);
    const bool triedFull = log.find("......Resolution: ") != std::string::npos ||
                           log.find("The requested fullscreen mode is not supported") != std::string::npos;
    EXPECT_EQ(triedFull, c.triesFull);

    const std::string ini = ReadWholeFile(InTheme("Emberlyn.ini"));
    EXPECT_EQ(Names(ini), kSavedVariables);
    if (!c.triesFull) {
      EXPECT_NE(ini.find("\nv_fullscreen 1\n"), std::string::npos);
    }
    // The record is read, never rewritten, when it is there.
    EXPECT_EQ(ReadWholeFile(InTheme("Emberlyn.dat")), DefaultRecord());
  }
}

// The window's close request by signal ends the loop like any close.
TEST_F(ProgramRunTest, SigtermEndsARunWithACompleteLog) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (xvfb-run)";
  WriteCatalogue({{1, "Emberlyn"}});
  WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
  WriteWholeFile(InTheme("Emberlyn.ini"), "v_vsync 0\n");

  CProgramRun run;
  ASSERT_TRUE(run.Start(program_, {"/w"}, Environment(true), dir_.Str(), Stderr()));
  ASSERT_TRUE(WaitForFrames()) << ReadWholeFile(Stderr());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(run.Signal(SIGTERM));
  EXPECT_EQ(run.Wait(kRunSeconds), 0) << ReadWholeFile(Stderr());
  // The close request ends the loop at once, before another frame.
  EXPECT_TRUE(InOrder(Log(), {"...Maximal texture size: ", "OpenGL window destroying:",
                              "...Releasing window...", "Log end"}));
  const std::string ini = ReadWholeFile(InTheme("Emberlyn.ini"));
  EXPECT_EQ(Names(ini), kSavedVariables);
  EXPECT_NE(ini.find("\nv_vsync 0\n"), std::string::npos);
}

// A close signal soon after the start, while the engine is still starting,
// ends the run through its shutdown like any later one.
TEST_F(ProgramRunTest, AnEarlySignalStillEndsTheRunInOrder) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (xvfb-run)";
  WriteCatalogue({{1, "Emberlyn"}});
  for (int delayMs : {0, 5, 20}) {
    SCOPED_TRACE(delayMs);
    // The settings record is written on a first start, before the engine is
    // made: once it is there the program runs its own code.
    fs::remove(InTheme("Emberlyn.dat"));
    fs::remove(InTheme("Emberlyn.html"));
    CProgramRun run;
    ASSERT_TRUE(run.Start(program_, {"/w"}, Environment(true), dir_.Str(), Stderr()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(InTheme("Emberlyn.dat")) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kRunSeconds), 0) << ReadWholeFile(Stderr());
    EXPECT_TRUE(InOrder(Log(), {"...Releasing window...", "Log end"})) << Log();
  }
}

// The X server goes away under a running theme: the run says so in the log,
// saves the configuration, ends the log and exits with code 1.
TEST_F(ProgramRunTest, TheDisplayGoingAwayEndsTheRunWithItsLog) {
  if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "needs Xvfb";
  CPrivateServer server;
  ASSERT_FALSE(server.Display().empty());
  WriteCatalogue({{1, "Emberlyn"}});
  WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
  WriteWholeFile(InTheme("Emberlyn.ini"), "v_bpp 16\n");

  CProgramRun::Changes changes = Environment(true);
  changes["DISPLAY"] = server.Display();
  CProgramRun run;
  ASSERT_TRUE(run.Start(program_, {"/w"}, changes, dir_.Str(), Stderr()));
  // The scene registers its variables before it places the last of its
  // content; only a display lost after that saves them (a run that ends
  // before the scene exists has none of them to save).
  ASSERT_TRUE(WaitForScene()) << ReadWholeFile(Stderr());
  server.Stop(SIGKILL);
  EXPECT_EQ(run.Wait(kRunSeconds), 1) << ReadWholeFile(Stderr());
  EXPECT_TRUE(
      InOrder(Log(), {"...Maximal texture size: ", "The connection to the display was lost", "Log end"}))
      << Log();
  const std::string ini = ReadWholeFile(InTheme("Emberlyn.ini"));
  EXPECT_EQ(Names(ini), kSavedVariables);
  EXPECT_NE(ini.find("v_bpp 16\n"), std::string::npos);
}

// The theme's content is missing: every file is reported once, the stand-ins
// are drawn, and the run goes on for many frames until it is ended.
TEST_F(ProgramRunTest, MissingContentIsReportedOnceAndTheRunGoesOn) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (xvfb-run)";
  WriteCatalogue({{1, "Emberlyn"}});
  WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
  WriteWholeFile(InTheme("Emberlyn.ini"), "v_vsync 0\n");
  CProgramRun::Changes changes = Environment(true);
  changes["EMBERLYN_LOCAL_TIME"] = "15:42:30";

  CProgramRun run;
  ASSERT_TRUE(run.Start(program_, {"/w"}, changes, dir_.Str(), Stderr()));
  ASSERT_TRUE(WaitForFrames()) << ReadWholeFile(Stderr());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_TRUE(run.Signal(SIGTERM));
  EXPECT_EQ(run.Wait(kRunSeconds), 0) << ReadWholeFile(Stderr());
  const std::string log = Log();
  for (const char* file : {"Models\\room.mlf", "Models\\chair.mlf", "Models\\shadows.mlf", "Models\\fire.mlf",
                           "Models\\clock_arrow_hour.MLF", "Models\\clock_arrow_minute.MLF",
                           "Particle Systems\\sparkles.psf", "Particle Systems\\flame.psf"}) {
    const std::string line = std::string("Failed to open Data\\") + file + " file!";
    const size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << line;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << line;
  }
  EXPECT_TRUE(
      InOrder(log, {"Initialization of DirectInput devices...", "Failed to open Data\\Models\\room.mlf",
                    "DirectInput devices destroying:", "Log end"}));
  EXPECT_EQ(log.find("HH:MM:SS"), std::string::npos);
}

// A screenshot asked for in the configuration is taken from the first frame,
// at the window's size, into the theme folder's ScreenCaptures.
TEST_F(ProgramRunTest, ScreenshotFromTheConfigurationHasTheWindowsSize) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (xvfb-run)";
  WriteCatalogue({{1, "Emberlyn"}});
  WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
  WriteWholeFile(InTheme("Emberlyn.ini"), "v_fullscreen 0\nv_resolutin 400x300\nsc_take_screenshot\nexit\n");

  EXPECT_EQ(Run({"/w"}, Environment(true)), 0) << ReadWholeFile(Stderr());
  const std::string tga = ReadWholeFile(InTheme("ScreenCaptures/picture000.tga"));
  ASSERT_GE(tga.size(), 18u) << Log();
  const auto field = [&tga](size_t at) {
    return static_cast<int>(static_cast<uint8_t>(tga[at]) | static_cast<uint8_t>(tga[at + 1]) << 8);
  };
  EXPECT_EQ(field(12), 400);
  EXPECT_EQ(field(14), 300);
  EXPECT_EQ(tga.size(), 18u + 400u * 300u * 3u);
}

// Each F10 going down in the window takes one screenshot, not one per frame,
// in the windowed and the full-screen shapes. The runs have an X server of
// their own: a full-screen window would cover the other tests' wallpapers.
TEST_F(ProgramRunTest, EachF10TakesOneScreenshot) {
  if (CommandLine("command -v xdotool").empty() || CommandLine("command -v Xvfb").empty())
    GTEST_SKIP() << "needs Xvfb and xdotool";
  CPrivateServer server("1024x768x24");
  ASSERT_FALSE(server.Display().empty());
  const std::string xdotool = "DISPLAY=" + server.Display() + " xdotool ";
  CProgramRun::Changes changes = Environment(true);
  changes["DISPLAY"] = server.Display();
  struct Case {
    const char* sw;
    const char* ini;
    bool full;
  };
  const Case cases[] = {{"/w", "v_fullscreen 0\n", false},
                        {"/x", "v_fullscreen 1\nv_bpp 32\nv_frequency 0\nv_resolutin 1024x768\n", true}};
  WriteCatalogue({{1, "Emberlyn"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sw);
    WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
    WriteWholeFile(InTheme("Emberlyn.ini"), std::string("v_vsync 0\n") + c.ini);
    fs::remove_all(InTheme("ScreenCaptures"));
    fs::remove(InTheme("Emberlyn.html"));
    CProgramRun run;
    ASSERT_TRUE(run.Start(program_, {c.sw}, changes, dir_.Str(), Stderr()));
    ASSERT_TRUE(WaitForFrames()) << ReadWholeFile(Stderr());
    EXPECT_EQ(Log().find("......Resolution: ") != std::string::npos, c.full);
    const std::string window = CommandLine(xdotool + "search --sync --pid " + std::to_string(run.Pid()));
    ASSERT_FALSE(window.empty());
    const auto count = [this] {
      int files = 0;
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(InTheme("ScreenCaptures"), ignored)) {
        (void)entry;
        ++files;
      }
      return files;
    };
    for (int press = 1; press <= 3; ++press) {
      ASSERT_EQ(std::system((xdotool + "key --window " + window + " F10").c_str()), 0);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (count() < press && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // many frames
      EXPECT_EQ(count(), press);
    }
    EXPECT_TRUE(fs::exists(InTheme("ScreenCaptures/picture002.tga")));
    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kRunSeconds), 0) << ReadWholeFile(Stderr());
  }
}

// A movie started from the configuration and ended by the close signal is
// closed properly: ffprobe reads every frame the file's index lists.
TEST_F(ProgramRunTest, MovieEndedBySigtermPlaysToItsLastFrame) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (xvfb-run)";
  WriteCatalogue({{1, "Emberlyn"}});
  WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
  WriteWholeFile(InTheme("Emberlyn.ini"),
                 "v_fullscreen 0\nv_resolutin 320x240\nv_vsync 0\nsc_start_movie_record\n");

  CProgramRun run;
  ASSERT_TRUE(run.Start(program_, {"/w"}, Environment(true), dir_.Str(), Stderr()));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Log().find("AVI recording is starting...") == std::string::npos &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_TRUE(run.Signal(SIGTERM));
  EXPECT_EQ(run.Wait(kRunSeconds), 0) << ReadWholeFile(Stderr());
  EXPECT_TRUE(InOrder(Log(), {"AVI recording is starting...", "AVI record finished", "Log end"}));

  const std::string movie = InTheme("ScreenCaptures/movie000.avi");
  const std::string probe = CommandOutput(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=width,height,r_frame_rate,nb_frames,nb_read_frames -of "
      "default=nw=1 " +
      ShellQuote(movie) + " 2>&1");
  // No complaint, the picture's size, and as many frames read as listed.
  EXPECT_EQ(probe.find("rror"), std::string::npos) << probe;
  EXPECT_NE(probe.find("width=320\nheight=240\nr_frame_rate=33/1\n"), std::string::npos) << probe;
  const size_t listed = probe.find("nb_frames=");
  const size_t read = probe.find("nb_read_frames=");
  ASSERT_NE(listed, std::string::npos) << probe;
  ASSERT_NE(read, std::string::npos) << probe;
  const int listedFrames = std::atoi(probe.c_str() + listed + 10);
  EXPECT_GT(listedFrames, 1) << probe;
  EXPECT_EQ(std::atoi(probe.c_str() + read + 15), listedFrames) << probe;
}

// The soundtrack as the scene starts it, recorded for a few seconds: the
// packed one-second tone loops without a gap from its copy in the cache, a
// user's track given by its absolute path plays as it is, and a muted run
// plays nothing.
TEST_F(ProgramRunTest, SoundtrackPlaysLoopsOrStaysSilent) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (xvfb-run)";
  const std::string tone = dir_ / "tone.mp3";
  if (!MakeToneMp3(tone)) GTEST_SKIP() << "needs ffmpeg and lame for the fixture";
  CPackWriter pack;
  ASSERT_TRUE(pack.Add("Data\\Music\\soundtrack.mp3", ReadWholeFile(tone)));
  std::string error;
  ASSERT_TRUE(pack.WriteTo(InTheme("pack0.pak"), error)) << error;
  WriteCatalogue({{1, "Emberlyn"}});
  WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());

  struct Case {
    const char* what;
    std::string lines;
    bool plays;
    bool copied;
  };
  const Case cases[] = {
      {"packed track", "", true, true},
      {"user's track", "g_play_original_soundtrack 0\ng_user_soundtrack_path " + tone + "\n", true, false},
      {"muted", "g_mute 1\n", false, false},
  };
  const std::string copy = dir_ / "cache/Emberlyn/music.mp3";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(copy);
    const std::string recording = dir_ / "recording.raw";
    fs::remove(recording);
    WriteWholeFile(InTheme("Emberlyn.ini"), "v_fullscreen 0\nv_resolutin 320x240\n" + c.lines);
    CProgramRun::Changes changes = Environment(true);
    changes["EMBERLYN_AUDIO_SINK"] = RecordingSink(recording);
    CProgramRun run;
    ASSERT_TRUE(run.Start(program_, {"/w"}, changes, dir_.Str(), Stderr()));
    ASSERT_TRUE(WaitForFrames()) << ReadWholeFile(Stderr());
    // A few seconds from the first sound on (a sanitizer build starts slowly).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(c.plays ? 30 : 2);
    while (!(fs::exists(recording) && fs::file_size(recording) > 0) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kRunSeconds), 0) << ReadWholeFile(Stderr());

    const SToneRecording heard = AnalyseRecording(ReadWholeFile(recording));
    EXPECT_EQ(fs::exists(copy), c.copied);
    if (!c.plays) {
      EXPECT_EQ(heard.seconds, 0.0);
      continue;
    }
    EXPECT_GT(heard.seconds, 3.0);
    EXPECT_NEAR(heard.frequency, 440.0, 5.0);
    EXPECT_LT(heard.longestQuiet, 40u) << "a gap of " << heard.longestQuiet << " samples";
    EXPECT_EQ(Log().find("sound output"), std::string::npos);
  }
}

// Without GStreamer's plugins there is no player to make: a fatal error,
// after an orderly shutdown.
// Drawn without an X server (SDL's offscreen driver), so that the box goes to
// standard error.
TEST_F(ProgramRunTest, MissingSoundLibraryIsFatal) {
  WriteCatalogue({{1, "Emberlyn"}});
  WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
  WriteWholeFile(InTheme("Emberlyn.ini"), "exit\n");
  fs::create_directories(dir_ / "no-plugins");
  CProgramRun::Changes changes = Environment(false);
  changes["SDL_VIDEODRIVER"] = "offscreen";
  changes["GST_PLUGIN_SYSTEM_PATH_1_0"] = dir_ / "no-plugins";
  changes["GST_PLUGIN_PATH_1_0"] = dir_ / "no-plugins";
  changes["GST_REGISTRY_1_0"] = dir_ / "no-plugins/registry.bin";

  EXPECT_EQ(Run({"/w"}, changes), 1);
  const char* text = "Failed to Initializate DirectShow (Graph Builder Interface)";
  EXPECT_NE(ReadWholeFile(Stderr()).find(std::string("Fatal Error: ") + text), std::string::npos)
      << ReadWholeFile(Stderr());
  EXPECT_TRUE(InOrder(Log(), {"!!! Program Aborting: Failed to Initializate DirectShow (Graph Builder "
                              "Interface) !!!",
                              "OpenGL window destroying:", "Log end"}));
}

// A fatal error (here: no video driver can start) shuts down in order and
// shows its own text in the "Fatal Error" box, on standard error here.
TEST_F(ProgramRunTest, FatalErrorShutsDownThenShowsTheText) {
  WriteCatalogue({{1, "Emberlyn"}});
  WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
  WriteWholeFile(InTheme("Emberlyn.ini"), "exit\nv_bpp 16\n");
  CProgramRun::Changes changes = Environment(false);
  changes["SDL_VIDEODRIVER"] = "no-such-driver";

  EXPECT_EQ(Run({"/w"}, changes), 1);
  EXPECT_NE(ReadWholeFile(Stderr()).find("Fatal Error: Failed to register the window class"),
            std::string::npos)
      << ReadWholeFile(Stderr());
  EXPECT_TRUE(InOrder(Log(), {"!!! Program Aborting: Failed to register the window class !!!",
                              "OpenGL window destroying:", "Log end"}));
  EXPECT_EQ(Log().find("Exiting..."), std::string::npos);
  // The scene, whose variables follow the engine's, was never created.
  const std::string ini = ReadWholeFile(InTheme("Emberlyn.ini"));
  EXPECT_EQ(Names(ini), std::vector<std::string>(kSavedVariables.begin(), kSavedVariables.end() - 4));
  EXPECT_NE(ini.find("\nv_bpp 16\n"), std::string::npos);
}

// Starts that never reach the engine: the missing record, the settings
// dialogs with no display to show them on, and a /p without its window.
TEST_F(ProgramRunTest, StartsWithoutTheEngine) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, const char*>> catalogue;  // none: no catalogue file
    bool writeCatalogue;
    std::vector<std::string> args;
    const char* text;
    int exitCode;
    bool settingsRead;  // the first start writes both settings files; a dialog that cannot show writes none
  };
  const char* k91 = "Error code: 91! Please, reinstall product.";
  const char* kNoDialog = "Emberlyn: cannot show the settings dialog: no display (DISPLAY is not set)";
  const Case cases[] = {
      {"no catalogue", {}, false, {"/s"}, k91, 0, false},
      {"record of the screensaver kind", {{0, "Emberlyn"}}, true, {"/s"}, k91, 0, false},
      {"other products only", {{1, "Emberlyne"}, {1, "Cindral"}}, true, {"/s"}, k91, 0, false},
      {"no switch", {{1, "EMBERLYN"}}, true, {}, kNoDialog, 1, false},
      {"/c with a window number", {{1, "Emberlyn"}}, true, {"/c:1234"}, kNoDialog, 1, false},
      {"/p without a window", {{1, "Emberlyn"}}, true, {"/p"}, "/p needs the id of the window", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "system");
    for (const char* name : {"Emberlyn.dat", "Emberlyn.ini", "Emberlyn.html"}) fs::remove(InTheme(name));
    if (c.writeCatalogue) {
      std::vector<SProductRecord> list;
      for (const auto& [kind, name] : c.catalogue) {
        SProductRecord r{};
        r.kind = kind;
        r.productId = static_cast<int32_t>(list.size()) + 1;
        std::snprintf(r.name, sizeof r.name, "%s", name);
        list.push_back(r);
      }
      const std::string path = dir_ / "system/Tavrin/DataBase/products.dat";
      fs::create_directories(fs::path(path).parent_path());
      ASSERT_TRUE(SaveCatalogue(path, list.data(), static_cast<int32_t>(list.size())));
    }

    EXPECT_EQ(Run(c.args, Environment(false)), c.exitCode);
    EXPECT_NE(ReadWholeFile(Stderr()).find(c.text), std::string::npos) << ReadWholeFile(Stderr());
    EXPECT_FALSE(fs::exists(InTheme("Emberlyn.html")));
    EXPECT_EQ(fs::exists(InTheme("Emberlyn.dat")), c.settingsRead);
    if (c.settingsRead) {
      EXPECT_EQ(ReadWholeFile(InTheme("Emberlyn.dat")), DefaultRecord());
      EXPECT_EQ(ReadWholeFile(InTheme("Emberlyn.ini")),
                "g_mute 0\ng_play_original_soundtrack 1\ng_user_soundtrack_path \n");
    } else {
      EXPECT_FALSE(fs::exists(InTheme("Emberlyn.ini")));
    }
  }
}

// The wallpaper settings dialog on the display: Return presses OK, the
// default button, which writes both files from what the dialog shows (the
// stored path names no file, so it is stored empty).
TEST_F(ProgramRunTest, WallpaperSettingsDialogWritesBothFilesOnOk) {
  if (CommandLine("command -v xdotool").empty() || CommandLine("command -v Xvfb").empty())
    GTEST_SKIP() << "needs Xvfb and xdotool";
  // A server of its own: the dialog would lie over the other tests' windows.
  CPrivateServer server;
  ASSERT_FALSE(server.Display().empty());
  CProgramRun::Changes changes = Environment(true);
  changes["DISPLAY"] = server.Display();
  WriteCatalogue({{1, "Emberlyn"}});
  std::string record(264, '\0');
  record[0] = 1;  // mute
  const std::string gone = "/no/such/folder/song.mp3";
  record.replace(8, gone.size(), gone);
  WriteWholeFile(InTheme("Emberlyn.dat"), record);
  WriteWholeFile(InTheme("Emberlyn.ini"), "v_bpp 16\n");

  CProgramRun player;
  ASSERT_TRUE(player.Start(program_, {"/c"}, changes, dir_.Str(), Stderr()));
  // Return is sent to the dialog's window as soon as it shows. Only the key's
  // press: the dialog closes on it, and a release sent after it would find
  // the window gone.
  CProgramRun xdotool;
  ASSERT_TRUE(xdotool.Start("/usr/bin/xdotool",
                            {"search", "--sync", "--onlyvisible", "--name", "^Wallpaper settings$", "keydown",
                             "--window", "%1", "Return"},
                            changes, dir_.Str(), dir_ / "xdotool.txt"));
  EXPECT_EQ(xdotool.Wait(30), 0) << ReadWholeFile(dir_ / "xdotool.txt");
  EXPECT_EQ(player.Wait(30), 0) << ReadWholeFile(Stderr());

  std::string expected(264, '\0');
  expected[0] = 1;
  EXPECT_EQ(ReadWholeFile(InTheme("Emberlyn.dat")), expected);
  EXPECT_EQ(ReadWholeFile(InTheme("Emberlyn.ini")),
            "g_mute 1\ng_play_original_soundtrack 0\ng_user_soundtrack_path \n");
  EXPECT_FALSE(fs::exists(InTheme("Emberlyn.html")));
}

// The number right after the first `marker` at or after `from`, waiting up
// to ten seconds for it; -1 when it does not come.
long NumberAfter(const std::string& logPath, size_t from, const char* marker, size_t* found = nullptr) {
  for (int i = 0; i < 1000; ++i) {
    const std::string log = ReadWholeFile(logPath);
    const size_t at = log.find(marker, from);
    if (at != std::string::npos) {
      if (found) *found = at;
      return std::strtol(log.c_str() + at + std::strlen(marker), nullptr, 10);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Under a window manager the wallpaper stops drawing while a window hides the
// whole screen and draws again once it is gone; only a full-screen window
// silences the soundtrack, a maximised one does not. The screen saver
// pauses drawing as well.
TEST_F(ProgramRunTest, WallpaperPausesWhileCoveredAndDrawsAgain) {
  CDesktopSession session(640, 480);
  if (!session.Ready()) GTEST_SKIP() << "needs Xvfb and openbox";
  CProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartWallpaper(session, run));
  const std::string log = InTheme("Emberlyn.html");

  struct SCase {
    std::initializer_list<const char*> states;
    bool silences;
  };
  const SCase cases[] = {{{"_NET_WM_STATE_FULLSCREEN"}, true},
                         {{"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}, false}};
  long drawn = 0;
  for (const SCase& c : cases) {
    SCOPED_TRACE(*c.states.begin());
    // Frames are drawn before the window comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const size_t from = ReadWholeFile(log).size();
    const unsigned long window = session.MapWindow(c.states);
    size_t pausedAt = 0;
    const long paused = NumberAfter(log, from, "Drawing paused, nobody can see the wallpaper (", &pausedAt);
    ASSERT_GT(paused, drawn) << ReadWholeFile(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    session.Destroy(window);
    const long resumed = NumberAfter(log, pausedAt, "Drawing resumed (");
    // Not one frame while the window hid the wallpaper.
    EXPECT_EQ(resumed, paused);
    const std::string text = ReadWholeFile(log);
    EXPECT_EQ(text.find("Soundtrack paused", from) != std::string::npos, c.silences);
    EXPECT_EQ(text.find("Soundtrack resumed", from) != std::string::npos, c.silences);
    drawn = resumed;
  }
  // The screen saver blanks the screen: no window covers it, and still
  // nothing is drawn until it ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const size_t beforeSaver = ReadWholeFile(log).size();
  session.SetScreenSaver(true);
  size_t blankedAt = 0;
  const long blanked =
      NumberAfter(log, beforeSaver, "Drawing paused, nobody can see the wallpaper (", &blankedAt);
  ASSERT_GT(blanked, drawn) << ReadWholeFile(log);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  session.SetScreenSaver(false);
  EXPECT_EQ(NumberAfter(log, blankedAt, "Drawing resumed ("), blanked);
  drawn = blanked;
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_TRUE(run.Signal(SIGTERM));
  EXPECT_EQ(run.Wait(kRunSeconds), 0) << ReadWholeFile(Stderr());
  // Drawing went on after the last window went: 0.7 s at 30 frames a second.
  const long total = NumberAfter(log, 0, "Frames drawn: ");
  EXPECT_GT(total, drawn + 5);
}

// Monitors that change while the wallpaper runs reshape its window, without
// a restart.
TEST_F(ProgramRunTest, WallpaperFollowsTheMonitorsAsTheyChange) {
  CDesktopSession session(640, 480);
  if (!session.Ready()) GTEST_SKIP() << "needs Xvfb and openbox";
  CProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartWallpaper(session, run));
  const std::string log = InTheme("Emberlyn.html");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Two monitors side by side over part of the screen: 520 x 240 in all.
  ASSERT_TRUE(session.SetMonitors({{0, 0, 320, 240}, {320, 0, 200, 240}}));
  EXPECT_GE(NumberAfter(log, 0, "The desktop is now 520x240"), 0) << ReadWholeFile(log);
  // Drawing goes on in the new shape.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_TRUE(run.Signal(SIGTERM));
  EXPECT_EQ(run.Wait(kRunSeconds), 0) << ReadWholeFile(Stderr());
  EXPECT_GT(NumberAfter(log, 0, "Frames drawn: "), 10);
}

// The soundtrack holds while a full-screen window covers the wallpaper: the
// recording of what plays stops growing, and grows again once the window
// has gone.
TEST_F(ProgramRunTest, SoundtrackHoldsUnderAFullScreenWindowAndGoesOn) {
  CDesktopSession session(640, 480);
  if (!session.Ready()) GTEST_SKIP() << "needs Xvfb and openbox";
  const std::string tone = dir_ / "tone.mp3";
  if (!MakeToneMp3(tone)) GTEST_SKIP() << "needs ffmpeg and lame for the fixture";
  CPackWriter pack;
  ASSERT_TRUE(pack.Add("Data\\Music\\soundtrack.mp3", ReadWholeFile(tone)));
  std::string error;
  ASSERT_TRUE(pack.WriteTo(InTheme("pack0.pak"), error)) << error;
  WriteCatalogue({{1, "Emberlyn"}});
  WriteWholeFile(InTheme("Emberlyn.dat"), DefaultRecord());
  const std::string recording = dir_ / "recording.raw";
  CProgramRun::Changes changes = Environment(true);
  changes["DISPLAY"] = session.Display();
  changes["EMBERLYN_AUDIO_SINK"] = RecordingSink(recording);
  CProgramRun run;
  ASSERT_TRUE(run.Start(program_, {"/s"}, changes, dir_.Str(), Stderr()));
  const auto recorded = [&recording] {
    std::error_code failed;
    const auto size = fs::file_size(recording, failed);
    return failed ? 0.0 : static_cast<double>(size) / (2.0 * kToneRate);
  };
  const auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  ASSERT_TRUE(waitFor([&] { return recorded() > 0.5; })) << ReadWholeFile(Stderr());

  const std::string log = InTheme("Emberlyn.html");
  const unsigned long window = session.MapWindow({"_NET_WM_STATE_FULLSCREEN"});
  ASSERT_GE(NumberAfter(log, 0, "Soundtrack paused"), 0) << ReadWholeFile(log);
  // What was on its way to the output when the pause came may still arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double held = recorded();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_LT(recorded() - held, 0.1) << "nothing plays while the window covers the wallpaper";

  session.Destroy(window);
  ASSERT_GE(NumberAfter(log, 0, "Soundtrack resumed"), 0) << ReadWholeFile(log);
  EXPECT_TRUE(waitFor([&] { return recorded() > held + 0.5; })) << "the soundtrack goes on";
  ASSERT_TRUE(run.Signal(SIGTERM));
  EXPECT_EQ(run.Wait(kRunSeconds), 0) << ReadWholeFile(Stderr());
}

}  // namespace

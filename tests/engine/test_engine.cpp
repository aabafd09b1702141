// The engine object on the test video driver and a stand-in OpenGL driver:
// its start-up parameters, the frame's steps that the engine itself carries
// out (F10, s_stop_engine, reset_config, the timer), and shutdown after a
// full or a failed start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/render/OpenGLDriver.h"
#include "os/fake/FakeInput.h"
#include "os/fake/FakeVideo.h"
#include "tests/support/StubEngineParts.h"
#include "tests/support/TempDir.h"

namespace {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    video_.modes = {{800, 600, 32, 60}, {1024, 768, 32, 60}};
    engine_.GetWindow()->SetOpenGLDriver(&gl_);
    engine_.GetTimer()->SetClockSource(&clock_);
  }

  // The parameters carry bare pointers into folder_, which the fixture keeps alive. A null name is
  // passed through as it is, to ask for the engine's own default.
  SEngineParams Params(const char* name = "Emberlyn") {
    SEngineParams params;
    params.name = name;
    params.version = 100;
    params.logFolder = folder_.c_str();
    params.configFolder = folder_.c_str();
    params.packFolder = folder_.c_str();
    return params;
  }

  std::string Log(const char* name = "Emberlyn") const {
    return ReadWholeFile(dir_ / (std::string(name) + ".html"));
  }
  std::string Ini() const { return ReadWholeFile(dir_ / "Emberlyn.ini"); }
  // Looks for a part of a message, so callers need not give the whole text.
  bool Logged(const char* text) {
    CMessageManager& messages = *engine_.GetMessages();
    for (int i = 0; i < messages.GetCount(); ++i)
      if (std::string(messages.GetText(i)).find(text) != std::string::npos) return true;
    return false;
  }
  // Queues one event and dispatches it at once, so the engine has seen the key before the next
  // Frame. A failed ASSERT here leaves only this helper, not the calling test.
  void Key(os::SWindowEvent::EType type, uint32_t code) {
    video_.events.push_back({type, code});
    ASSERT_TRUE(engine_.GetWindow()->DispatchEvent());
  }

  // The order of these members matters: folder_ is built from dir_, and engine_ comes last so that
  // it is destroyed first, before the drivers and the clock it was given.
  CTempDir dir_;
  std::string folder_ = dir_.Str();
  os::fake::CFakeVideo video_;
  CStubOpenGLDriver gl_;
  os::fake::CFakeInput input_;
  CHandClock clock_;
  CEngine engine_;
};

TEST_F(EngineTest, NameAndVersionReachTheLogTheFileAndTheTitle) {
  struct Case {
    const char* name;
    int32_t version;
    const char* text;
    const char* file;
  };
  // The version is in hundredths: 1207 gives 12 and 07, shown as 12.07. Without a name the given
  // version 100 is ignored too, and the engine shows its own name and number.
  const Case cases[] = {
      {nullptr, 100, "Ovrana Engine 0.41", "Ovrana Engine"},
      {"Emberlyn", 100, "Emberlyn 1.00", "Emberlyn"},
      {"Emberlyn", 1207, "Emberlyn 12.07", "Emberlyn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CEngine engine;
    // SetUp prepared only engine_, so each local engine needs the driver set again.
    engine.GetWindow()->SetOpenGLDriver(&gl_);
    SEngineParams params = Params(c.name);
    params.version = c.version;
    engine.Initialise(params);
    EXPECT_STREQ(engine.GetVersionString(), c.text);
    EXPECT_EQ(video_.lastTitle, c.text);
    engine.Shutdown();
    const std::string log = Log(c.file);
    EXPECT_NE(log.find(std::string(c.file) + " Log"), std::string::npos);
    EXPECT_NE(log.find("Log end"), std::string::npos);
  }
}

TEST_F(EngineTest, F10GoingDownTakesOneScreenshot) {
  struct Case {
    os::SWindowEvent::EType type;
    uint32_t code;
    bool screenshot;
  };
  // The first two cases share the code 0x79, so only the event type tells F10 from a typed letter.
  const Case cases[] = {
      {os::SWindowEvent::KeyDown_, 0x79, true},     // F10
      {os::SWindowEvent::Character_, 0x79, false},  // the character 'y'
      {os::SWindowEvent::KeyDown_, 0x78, false},    // F9
  };
  // The pictures are those of a source of the test's own, in a folder of the test.
  struct CBlank final : CFrameSource {
    bool ReadFrame(int32_t width, int32_t height, uint8_t* pixels) override {
      // Four bytes a pixel; the factors are widened first so that the product is not formed in
      // 32-bit signed arithmetic.
      std::memset(pixels, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
      return true;
    }
  } blank;
  const std::string captures = dir_ / "ScreenCaptures";
  // The engine gets the folder with a trailing backslash, while the test counts the files under
  // the plain path.
  engine_.GetCapture()->SetFolder((captures + "\\").c_str());
  engine_.Initialise(Params());
  engine_.GetCapture()->SetFrameSource(&blank);
  // A missing folder counts as no pictures; iterating over it would throw.
  const auto shots = [&captures] {
    int count = 0;
    if (std::filesystem::exists(captures))
      for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(captures)) ++count;
    return count;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Each case starts from no pictures, so the count belongs to this key alone.
    std::filesystem::remove_all(captures);
    Key(c.type, c.code);
    clock_.Advance(0.016);
    engine_.Frame();
    EXPECT_EQ(shots(), c.screenshot ? 1 : 0);
    // The message belongs to its own frame only: the next frame takes none.
    clock_.Advance(0.016);
    engine_.Frame();
    EXPECT_EQ(shots(), c.screenshot ? 1 : 0);
  }
  // Shut down here, while blank still exists: engine_ belongs to the fixture and outlives this
  // function's locals.
  engine_.Shutdown();
}

TEST_F(EngineTest, StoppedEngineOnlyKeepsTheClock) {
  engine_.Initialise(Params());
  CConfigManager& config = *engine_.GetConfig();
  config.GetSettings().s_stop_engine = true;
  // A command that is not idle is waiting to be carried out; here exit is left pending while the
  // engine is stopped.
  config.SetIdle("exit", false);
  const int swaps = video_.swaps;

  clock_.Advance(0.05);
  Key(os::SWindowEvent::KeyDown_, 0x79);
  engine_.Frame();
  EXPECT_TRUE(engine_.IsStopped());
  EXPECT_EQ(video_.swaps, swaps);
  // F10 was dispatched, yet the stopped frame did not turn it into a screenshot command.
  EXPECT_TRUE(config.IsIdle("sc_take_screenshot"));
  EXPECT_FALSE(Logged("Exiting..."));
  EXPECT_NEAR(engine_.GetTimer()->GetTime(), 0.05f, 1e-5);
  // The request is already visible although the stopped frame has not acted on it, as the missing
  // message shows.
  EXPECT_TRUE(engine_.IsExitRequested());

  config.GetSettings().s_stop_engine = false;
  engine_.Frame();
  // Once the flag is cleared, a single frame both draws and carries out the exit that was kept
  // waiting.
  EXPECT_EQ(video_.swaps, swaps + 1);
  EXPECT_TRUE(Logged("\nExiting...\n"));
  engine_.Shutdown();
}

TEST_F(EngineTest, FrameTimeFollowsTheEngineSpeed) {
  engine_.Initialise(Params());
  CConfigManager& config = *engine_.GetConfig();
  struct Case {
    const char* speed;
    double frame;
    float frameTime;
  };
  // Frame time is clamped to 0.1 s before scaling: 0.2 s becomes 0.1 and, at speed 2, 0.2 again.
  // Speed 0 gives 0.
  const Case cases[] = {{"t_engine_speed 2", 0.2, 0.2f}, {"t_engine_speed 0", 0.05, 0.0f}};
  float time = engine_.GetTimer()->GetTime();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    config.ExecuteLine(c.speed);
    clock_.Advance(c.frame);
    engine_.Frame();
    // Total time adds the unscaled durations, 0.2 and then 0.25 s, whatever the speed.
    time += static_cast<float>(c.frame);
    EXPECT_NEAR(engine_.GetTimer()->GetFrameTime(), c.frameTime, 1e-5);
    EXPECT_NEAR(engine_.GetTimer()->GetTime(), time, 1e-4);
  }
  engine_.Shutdown();
}

TEST_F(EngineTest, ResetConfigIsCarriedOutOnceAtTheFrameEnd) {
  engine_.Initialise(Params());
  CConfigManager& config = *engine_.GetConfig();
  // Moves the setting off its default of 32, so that the reset has something to undo.
  config.ExecuteLine("v_bpp 16");
  config.SetIdle("reset_config", false);
  engine_.Frame();
  EXPECT_EQ(config.GetSettings().v_bpp, 32);
  // Idle again means that the next frame will not repeat the reset.
  EXPECT_TRUE(config.IsIdle("reset_config"));
  engine_.Shutdown();
}

TEST_F(EngineTest, SettingsForcedForTheRunKeepTheSavedChoices) {
  struct Case {
    bool forceWindowed;
    bool forceNoVsync;
    bool noSave;
    const char* title;
    os::EWindowShape shape;
    const char* swapInterval;
    const char* shownTitle;
  };
  // The first row is the plain run, the next two force one setting each, and the last forces both,
  // turns saving off and replaces the whole title.
  const Case cases[] = {
      {false, false, false, nullptr, os::EWindowShape::Fullscreen, "SetSwapInterval 1", "Emberlyn 1.00"},
      {true, false, false, nullptr, os::EWindowShape::Windowed, "SetSwapInterval 1", "Emberlyn 1.00"},
      {false, true, false, nullptr, os::EWindowShape::Fullscreen, "SetSwapInterval 0", "Emberlyn 1.00"},
      {true, true, true, "viewer", os::EWindowShape::Windowed, "SetSwapInterval 0", "viewer"},
  };
  const std::string saved = "v_fullscreen 1\nv_vsync 1\nv_resolutin 1024x768\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forceWindowed << c.forceNoVsync << c.noSave);
    // Written anew for each case, because a run that saves changes the file.
    WriteWholeFile(dir_ / "Emberlyn.ini", saved);
    // Drops the calls of the previous engine, which could otherwise satisfy the swap interval
    // check.
    video_.calls.clear();
    CEngine engine;
    engine.GetWindow()->SetOpenGLDriver(&gl_);
    SEngineParams params = Params();
    params.forceWindowed = c.forceWindowed;
    params.forceNoVsync = c.forceNoVsync;
    params.noSave = c.noSave;
    params.title = c.title;
    engine.Initialise(params);
    EXPECT_EQ(video_.lastDesc.shape, c.shape);
    EXPECT_TRUE(video_.Called(c.swapInterval));
    EXPECT_EQ(video_.lastTitle, c.shownTitle);
    // A change during the run reaches the file only when saving is on.
    engine.GetConfig()->GetSettings().v_bpp = 16;
    engine.Shutdown();
    const std::string ini = Ini();
    if (c.noSave) {
      // With saving off the file must stay the same to the last byte, so the new v_bpp is absent.
      EXPECT_EQ(ini, saved);
      continue;
    }
    // The saved 1 values must survive even where the run was forced to windowed mode or to no
    // vsync.
    for (const char* line : {"v_fullscreen 1\n", "v_vsync 1\n", "v_resolutin 1024x768\n", "v_bpp 16\n"})
      EXPECT_NE(ini.find(line), std::string::npos) << line;
  }
}

TEST_F(EngineTest, ShutdownIsHarmlessBeforeAndAfterAFailedStart) {
  CEngine never;
  never.Shutdown();
  never.Shutdown();
  EXPECT_FALSE(never.IsExitRequested());
  EXPECT_FALSE(never.IsStopped());

  WriteWholeFile(dir_ / "Emberlyn.ini", "v_bpp 16\n");
  // Makes window creation fail, which comes after the log and the configuration have been opened.
  video_.failCreateWindow = true;
  EXPECT_THROW(engine_.Initialise(Params()), SFatalErrorExceptionStruct);
  engine_.Shutdown();
  engine_.Shutdown();
  const std::string log = Log();
  const size_t abort = log.find("!!! Program Aborting: Failed to create window !!!");
  // The next search starts at this position, so it must be a real one. Starting there also proves
  // that the log was closed after the abort message.
  ASSERT_NE(abort, std::string::npos);
  EXPECT_NE(log.find("Log end", abort), std::string::npos);
  EXPECT_FALSE(video_.windowExists);
  // The configuration had been read whole, so saving it kept the user's value.
  EXPECT_NE(Ini().find("v_bpp 16\n"), std::string::npos);
}

}  // namespace

// The hearth scene on the whole engine (fake video driver, stand-in OpenGL,
// fake input devices): what Create places, the clock hands at chosen local
// times, the soundtrack choice and the input that ends a screensaver run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/Engine.h"
#include "os/fake/FakeInput.h"
#include "os/fake/FakeVideo.h"
#include "player/scene/Scene.h"
#include "tests/support/LocalTimes.h"
#include "tests/support/StubEngineParts.h"
#include "tests/support/TempDir.h"

namespace {

constexpr float kPi = 3.14159265f;

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    video_.modes = {{800, 600, 32, 60}};
    engine_.GetWindow()->SetOpenGLDriver(&gl_);
    engine_.GetTimer()->SetClockSource(&clock_);
  }
  void TearDown() override {
    scene_.Destroy();
    engine_.Shutdown();
  }

  void Start(bool screensaver, bool silent, const std::string& ini = "") {
    if (!ini.empty()) std::ofstream(dir_ / "Emberlyn.ini") << ini;
    SEngineParams params;
    params.name = "Emberlyn";
    params.version = 100;
    params.logFolder = params.configFolder = params.packFolder = folder_.c_str();
    engine_.Initialise(params);
    scene_.Create(&engine_, screensaver, silent);
  }

  // One pass of the main loop.
  void Pass() {
    clock_.Advance(0.016);
    engine_.Frame();
    scene_.UpdateClock();
  }

  bool Exiting() { return engine_.IsExitRequested(); }

  CTempDir dir_;
  std::string folder_ = dir_.Str();
  os::fake::CFakeVideo video_;
  os::fake::CFakeInput input_;
  CStubOpenGLDriver gl_;
  CHandClock clock_;
  CEngine engine_;
  CScene scene_;
};

TEST_F(SceneTest, CreatePlacesTheCameraModelsAndSystems) {
  Start(false, false);
  CCameraManager& cameras = *engine_.GetCameras();
  EXPECT_EQ(cameras.GetCurrentCamera(), 1);
  const SCamera& camera = *cameras.GetCamera(1);
  EXPECT_FLOAT_EQ(camera.GetPosition().x, -51.01f);
  EXPECT_FLOAT_EQ(camera.GetPosition().y, -187.42f);
  EXPECT_FLOAT_EQ(camera.GetPosition().z, -9.22f);
  EXPECT_FLOAT_EQ(camera.GetPitch(), 1.66f);
  EXPECT_FLOAT_EQ(camera.GetYaw(), 0.47f);
  EXPECT_FLOAT_EQ(camera.GetFov(), 90.0f);

  // Every file is missing: each slot holds a copy of the cube, in the
  // model table's order, and the scene goes on.
  CModelManager& models = *engine_.GetModels();
  for (int slot = 0; slot < 6; ++slot) {
    ASSERT_NE(models.GetModel(slot), nullptr) << slot;
    EXPECT_FALSE(models.GetModel(slot)->IsEmpty()) << slot;
  }
  EXPECT_EQ(models.GetModel(6), nullptr);
  EXPECT_EQ(scene_.GetHourHand(), 4);
  EXPECT_EQ(scene_.GetMinuteHand(), 5);
  EXPECT_FLOAT_EQ(models.GetModel(1)->GetFramesPerSecond(), 0.3f);
  EXPECT_FLOAT_EQ(models.GetModel(2)->GetColour()[3], 0.5f);
  const SModelOptions& fire = models.GetOptions(3);
  EXPECT_TRUE(fire.unlit && fire.noDepthWrite && fire.transparent);
  EXPECT_FALSE(fire.hidden || fire.sortedFaces || models.GetOptions(0).transparent);
  // The hands stand at the clock (their base) until the first clock update.
  const SVector3 tip = models.GetModel(4)->GetTransform().TransformPoint(SVector3(0, 0, 0));
  EXPECT_FLOAT_EQ(tip.x, -22.38f);
  EXPECT_FLOAT_EQ(tip.z, 45.25f);

  CParticleSystemManager& systems = *engine_.GetParticleSystems();
  const float places[2][3] = {{6.88f, 50.95f, -30.93f}, {47.32f, 6.29f, 96.91f}};
  for (int slot = 0; slot < 2; ++slot) {
    const CParticleSystem* system = systems.GetSystem(slot);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->IsActive());
    const SVector3 at = system->GetTransform().TransformPoint(SVector3(0, 0, 0));
    EXPECT_FLOAT_EQ(at.x, places[slot][0]);
    EXPECT_FLOAT_EQ(at.y, places[slot][1]);
    EXPECT_FLOAT_EQ(at.z, places[slot][2]);
  }

  // The scene's camera goes; the engine's own is current again.
  scene_.Destroy();
  EXPECT_EQ(cameras.GetCurrentCamera(), 0);
  EXPECT_EQ(cameras.GetCamera(1), nullptr);
}

TEST_F(SceneTest, VariablesTakeTheStoredValuesAndPickTheSoundtrack) {
  struct Case {
    const char* ini;
    bool silent;
    const char* track;  // none: no soundtrack
  };
  const Case cases[] = {
      {"", false, "Data\\Music\\soundtrack.mp3"},
      {"g_play_original_soundtrack 0\ng_user_soundtrack_path /music/own.ogg\n", false, "/music/own.ogg"},
      {"g_mute 1\n", false, nullptr},
      {"", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    CEngine engine;
    engine.GetWindow()->SetOpenGLDriver(&gl_);
    std::ofstream(dir_ / "Emberlyn.ini") << c.ini;
    SEngineParams params;
    params.name = "Emberlyn";
    params.version = 100;
    params.logFolder = params.configFolder = params.packFolder = folder_.c_str();
    engine.Initialise(params);
    CScene scene;
    scene.Create(&engine, false, c.silent);
    if (c.track)
      EXPECT_STREQ(scene.GetSoundtrackName(), c.track);
    else
      EXPECT_EQ(scene.GetSoundtrackName(), nullptr);
    scene.Destroy();
    engine.Shutdown();
  }
  // The four variables are saved with the configuration.
  std::ifstream in(dir_ / "Emberlyn.ini");
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line : {"g_mute 0", "g_play_original_soundtrack 1", "g_screensaver_exist_on 3"})
    EXPECT_NE(ini.find(line), std::string::npos) << line;
}

TEST_F(SceneTest, ClockHandsFollowTheLocalTime) {
  struct Case {
    os::SLocalTime time;
    float hourTurns;
    float minuteTurns;
  };
  const Case cases[] = {
      {At(15, 42, 30), 3.0f / 12, 30.0f / 3600 + 42.0f / 60},
      {At(15, 59, 59), 3.0f / 12, 59.0f / 3600 + 59.0f / 60},
      {At(0, 0, 0), 0.0f, 0.0f},
      {At(12, 0, 0), 0.0f, 0.0f},
  };
  Start(false, false);
  CModelManager& models = *engine_.GetModels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time.hour * 10000 + c.time.minute * 100 + c.time.second);
    float hour = -1.0f;
    float minute = -1.0f;
    ClockHandAngles(c.time, hour, minute);
    EXPECT_NEAR(hour, c.hourTurns * 2 * kPi, 1e-5);
    EXPECT_NEAR(minute, c.minuteTurns * 2 * kPi, 1e-5);

    // Through the pass: each hand turns +Z towards +X about its own axis at
    // the clock's centre.
    scene_.HoldClock(c.time);
    Pass();
    const struct {
      int slot;
      float angle;
    } hands[2] = {{4, hour}, {5, minute}};
    for (const auto& hand : hands) {
      const SVector3 tip = models.GetModel(hand.slot)->GetTransform().TransformPoint(SVector3(0, 0, 10));
      EXPECT_NEAR(tip.x, -22.38f + 10 * std::sin(hand.angle), 1e-3);
      EXPECT_NEAR(tip.y, 1.55f, 1e-3);
      EXPECT_NEAR(tip.z, 45.25f + 10 * std::cos(hand.angle), 1e-3);
    }
  }
  // At 15:59:59 the hour hand still stands exactly at a quarter turn.
  float hour = 0.0f;
  float minute = 0.0f;
  ClockHandAngles(At(15, 59, 59), hour, minute);
  EXPECT_EQ(hour, 3.0f * 0.083333336f * 6.2831855f);

  // A stopped engine turns nothing.
  const SMatrix4 before = models.GetModel(5)->GetTransform();
  engine_.GetConfig()->GetSettings().s_stop_engine = true;
  scene_.HoldClock(At(9, 10, 11));
  Pass();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(models.GetModel(5)->GetTransform()[i], before[i]);
}

TEST_F(SceneTest, ExitRulesOfAScreensaverRun) {
  struct Case {
    const char* exitOn;
    const char* setup;  // a console line, or "" for none
    int key;            // state index held down, -1 none
    int mouseX;
    bool exits;
  };
  const Case cases[] = {
      {"0", "", -1, 1, false},                          // 0.01 is not above 0.01
      {"0", "c_mouse_sensitivity 0.011", -1, 1, true},  // 0.011 is
      {"0", "", 0x01, 0, false},                        // keys do not count
      {"1", "", 257, 0, true},                          // MOUSE2
      {"1", "", 0x01, 5, false},
      {"2", "", 0x01, 0, true},  // ESCAPE
      {"2", "", 0x1E, 0, false},
      {"3", "", 0x28, 0, true},   // "'" is one of the names
      {"3", "", 0xDB, 0, false},  // the left Windows key is not
      {"3", "", -1, 50, false},
      {"5", "", 0x01, 50, false},  // never
  };
  Start(true, false);
  CConfigManager& config = *engine_.GetConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exitOn) + " " + c.setup + " " + std::to_string(c.key));
    config.ExecuteLine((std::string("g_screensaver_exist_on ") + c.exitOn).c_str());
    config.ExecuteLine("c_mouse_sensitivity 0.01");
    if (*c.setup) config.ExecuteLine(c.setup);
    std::memset(input_.keys, 0, sizeof input_.keys);
    input_.mouse = {};
    if (c.key >= 256)
      input_.mouse.buttons[c.key - 256] = 0x80;
    else if (c.key >= 0)
      input_.Press(static_cast<uint8_t>(c.key));
    input_.mouse.x = c.mouseX;
    Pass();
    EXPECT_EQ(Exiting(), c.exits);
    config.SetIdle("exit", true);
  }
}

TEST_F(SceneTest, NoExitOnInputOutsideAScreensaverRunOrWhileStopped) {
  struct Case {
    bool screensaver;
    bool silent;
    bool stopped;
  };
  const Case cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
  input_.Press(0x01);
  input_.mouse.x = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screensaver * 100 + c.silent * 10 + c.stopped);
    scene_.Destroy();
    engine_.Shutdown();
    Start(c.screensaver, c.silent, "g_screensaver_exist_on 5\n");
    CConfigManager& config = *engine_.GetConfig();
    Pass();  // the input manager now holds Escape and the movement
    config.ExecuteLine("g_screensaver_exist_on 3");
    config.GetSettings().s_stop_engine = c.stopped;
    Pass();
    EXPECT_FALSE(Exiting());
  }
}

}  // namespace

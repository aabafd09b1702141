// The firelight: light 0's constant attenuation follows half sine waves of
// 8 radians per second on the tick count, whatever the number of lit models,
// and stays between 1 and 5.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/scene/RendererFixture.h"

namespace renderer_test {
namespace {

class Firelight : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    if (!started) return;
    CSceneRenderer::SetTickSource(&ticks);
  }

  // count lit squares side by side, or unlit ones.
  void AddSquares(int count, bool unlit) {
    for (int i = 0; i < count; ++i) {
      const int slot = AddModel("square.mlf", SVector3(static_cast<float>(i) * 0.1f, 0, 0), 1, 1, 1);
      Options(slot).unlit = unlit;
    }
  }

  static float SentAttenuation() {
    GLfloat value = -1.0f;
    glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &value);
    return value;
  }

  CHandTicks ticks;
};

TEST_F(Firelight, AdvancesByRealTimeNotByTheNumberOfLitModels) {
  for (const int lit : {1, 12}) {
    SCOPED_TRACE(lit);
    models.Shutdown();
    models.Initialise({&messages, &memory, &files, &timer}, &cameras, &shaders, &octrees);
    AddSquares(lit, false);
    CSceneRenderer::SetFlickerState({0.5f, 1.0f, ticks.now});
    for (int frame = 0; frame < 5; ++frame) {
      ticks.now += 40;
      Frame();
    }
    // 200 ms at 8 radians per second, however many models were lit.
    const SFlickerState state = CSceneRenderer::GetFlickerState();
    EXPECT_NEAR(state.angle, 0.5f + 1.6f, 1e-4f);
    EXPECT_FLOAT_EQ(state.amplitude, 1.0f);
    EXPECT_EQ(state.lastTick, ticks.now);
    // Each lit model is sent the value from before its own step: with one
    // model that of the fourth frame's end, with more the angle reached.
    EXPECT_NEAR(SentAttenuation(), 3.0f + std::sin(lit == 1 ? 0.5f + 1.28f : 2.1f), 1e-4f);
  }
}

TEST_F(Firelight, UnlitModelsNeitherStepTheFlickerNorSetTheLight) {
  AddSquares(3, true);
  CSceneRenderer::SetFlickerState({0.5f, 1.0f, ticks.now});
  const uint32_t start = ticks.now;
  ticks.now += 100;
  Frame();
  const SFlickerState state = CSceneRenderer::GetFlickerState();
  EXPECT_FLOAT_EQ(state.angle, 0.5f);
  EXPECT_EQ(state.lastTick, start);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  // The square shows its own colour, unlit.
  EXPECT_EQ(CentrePixel().r, 255);
}

TEST_F(Firelight, StaysWithinItsRange) {
  AddSquares(2, false);
  struct SStep {
    const char* what;
    uint32_t startTick;
    uint32_t elapsed;  // milliseconds
    float startAngle;
    float angle;  // after the frame; negative: only its range is known
    bool newHeight;
  };
  const SStep steps[] = {
      {"a short step", 1000, 50, 1.0f, 1.4f, false},
      {"a half wave ends", 1000, 50, 3.0f, 3.4f - 3.1415927f, true},
      {"the tick count wraps", 0xFFFFFFF0u, 0x20, 1.0f, 1.0f + 0.256f, false},
      {"the start angle just above pi", 1000, 0, CSceneRenderer::kFlickerStartAngle,
       CSceneRenderer::kFlickerStartAngle - 3.1415927f, true},
      {"a pause of ten seconds", 1000, 10000, 1.0f, -1.0f, true},
      {"a pause of a day", 1000, 86400000, 1.0f, -1.0f, true},
  };
  for (const SStep& s : steps) {
    SCOPED_TRACE(s.what);
    ticks.now = s.startTick;
    CSceneRenderer::SetFlickerState({s.startAngle, 7.0f, s.startTick});
    ticks.now = s.startTick + s.elapsed;
    Frame();
    const SFlickerState state = CSceneRenderer::GetFlickerState();
    if (s.angle >= 0.0f) {
      EXPECT_NEAR(state.angle, s.angle, 1e-4f);
    }
    EXPECT_GE(state.angle, 0.0f);
    EXPECT_LT(state.angle, 3.1415927f);
    // 7 is no height the flicker draws; a new half wave replaces it.
    if (s.newHeight) {
      EXPECT_GE(state.amplitude, -2.0f);
      EXPECT_LE(state.amplitude, 2.0f);
    } else {
      EXPECT_FLOAT_EQ(state.amplitude, 7.0f);
    }
  }

  // Many frames of uneven length: every attenuation sent lies in 1 ... 5.
  CSceneRenderer::SetFlickerState({CSceneRenderer::kFlickerStartAngle, 0.0f, ticks.now});
  for (int frame = 0; frame < 200; ++frame) {
    ticks.now += static_cast<uint32_t>(frame % 7) * 9 + (frame % 50 == 0 ? 900 : 0);
    Frame();
    const float sent = SentAttenuation();
    ASSERT_GE(sent, 1.0f) << frame;
    ASSERT_LE(sent, 5.0f) << frame;
  }
}

}  // namespace
}  // namespace renderer_test

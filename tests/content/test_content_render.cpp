// The theme's start frame drawn by the whole engine with the built pack, on
// an X display of its own, with everything that moves held still (no frame
// time, a flicker that does not advance, the random numbers seeded): the
// picture is neither dark nor flat, the fire is its brightest and a warm
// part of it, and two local times change the picture around the clock and
// nowhere else.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "content/generator/Layout.h"
#include "engine/Engine.h"
#include "engine/scene/SceneRenderer.h"
#include "player/scene/Scene.h"
#include "tests/support/LocalTimes.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/StubEngineParts.h"
#include "tests/support/TempDir.h"

namespace {

using namespace content::layout;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class CStillTicks final : public CTickSource {
 public:
  uint32_t TickCount() const override { return 5000; }
};

struct SPixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // bottom row first, as OpenGL reads it
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
  }
  float Luma(int x, int y) const {
    const unsigned char* p = At(x, y);
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  }
};

class ContentRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server_.Display().empty()) << "no virtual X server";
    setenv("DISPLAY", server_.Display().c_str(), 1);
    std::ofstream(dir_ / "Emberlyn.ini")
        << "v_resolutin " << kWidth << "x" << kHeight << "\nv_fullscreen 0\nv_vsync 0\n";
    engine_.GetTimer()->SetClockSource(&clock_);
    CSceneRenderer::SetTickSource(&ticks_);
    SEngineParams params;
    params.name = "Emberlyn";
    params.version = 100;
    params.logFolder = params.configFolder = folder_.c_str();
    params.packFolder = CONTENT_DIR;
    params.forceWindowed = true;
    engine_.Initialise(params);
    started_ = true;
    // The same random numbers for every shader's start frame and every spark.
    std::srand(11);
    scene_.Create(&engine_, false, true);
    CSceneRenderer::SetFlickerState({1.0f, 0.0f, ticks_.TickCount()});
  }
  void TearDown() override {
    if (!started_) return;
    scene_.Destroy();
    engine_.Shutdown();
    CSceneRenderer::SetTickSource(nullptr);
  }

  // One pass of the main loop with no time passing; the picture it drew.
  SPixels Pass() {
    engine_.GetWindow()->FrameStep();
    engine_.GetCameras()->UpdateCameras();
    engine_.GetShaders()->Update();
    engine_.GetModels()->UpdateModels();
    engine_.GetParticleSystems()->UpdateSystems();
    engine_.GetSpriteGroups()->Update();
    engine_.GetRenderer()->SortTransparent();
    engine_.GetRenderer()->DrawFrame();
    SPixels pixels;
    engine_.GetWindow()->GetCurrentSize(pixels.width, pixels.height);
    pixels.rgb.resize(static_cast<size_t>(pixels.width * pixels.height * 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixels.width, pixels.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.rgb.data());
    engine_.GetWindow()->SwapBuffers();
    engine_.GetTimer()->Update(&engine_.GetConfig()->GetSettings().t_engine_speed);
    scene_.UpdateClock();
    return pixels;
  }

  // Where a world point lands in the picture, in pixels from the bottom left.
  void Project(const SVector3& p, float& x, float& y) {
    const SCamera& camera = *engine_.GetCameras()->GetCamera(scene_.GetCamera());
    const SMatrix4 view = camera.GetView(0);
    const SMatrix4& projection = camera.GetProjection();
    // Both in OpenGL's layout: element (row r, column c) at m[4c + r].
    float eye[4], clip[4];
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    for (int r = 0; r < 4; ++r) {
      eye[r] = 0;
      for (int c = 0; c < 4; ++c) eye[r] += view.m[4 * c + r] * in[c];
    }
    for (int r = 0; r < 4; ++r) {
      clip[r] = 0;
      for (int c = 0; c < 4; ++c) clip[r] += projection.m[4 * c + r] * eye[c];
    }
    x = (clip[0] / clip[3] * 0.5f + 0.5f) * kWidth;
    y = (clip[1] / clip[3] * 0.5f + 0.5f) * kHeight;
  }

  CPrivateServer server_{"1024x768x24"};
  CTempDir dir_;
  std::string folder_ = dir_.Str();
  CHandClock clock_;
  CStillTicks ticks_;
  CEngine engine_;
  CScene scene_;
  bool started_ = false;
};

TEST_F(ContentRender, TheStartFrameIsLitByTheFireAndTheClockShowsTheTime) {
  scene_.HoldClock(At(3, 0, 0));
  const SPixels start = Pass();
  ASSERT_EQ(start.width, kWidth);
  ASSERT_EQ(start.height, kHeight);

  // Not dark and not flat: a mean brightness a dim room at night has, and
  // parts far brighter and darker than it.
  double sum = 0, squares = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float l = start.Luma(x, y);
      sum += l;
      squares += static_cast<double>(l) * l;
    }
  const double n = static_cast<double>(kWidth) * kHeight;
  const double mean = sum / n, deviation = std::sqrt(squares / n - mean * mean);
  EXPECT_GT(mean, 14.0);
  EXPECT_GT(deviation, 14.0);

  // The fire: the brightest block of the picture lies on it, and it glows
  // orange (red above green above blue).
  float fx = 0, fy = 0;
  Project(SVector3(kFireCentre.x, kFireCentre.y, kFireCentre.z + 10.0f), fx, fy);
  const int block = 24;
  float best = -1;
  int bestX = 0, bestY = 0;
  for (int by = 0; by + block <= kHeight; by += block / 2)
    for (int bx = 0; bx + block <= kWidth; bx += block / 2) {
      float s = 0;
      for (int y = by; y < by + block; ++y)
        for (int x = bx; x < bx + block; ++x) s += start.Luma(x, y);
      if (s > best) {
        best = s;
        bestX = bx + block / 2;
        bestY = by + block / 2;
      }
    }
  EXPECT_LT(std::hypot(static_cast<float>(bestX) - fx, static_cast<float>(bestY) - fy), 2.0f * block)
      << "brightest at " << bestX << "," << bestY << ", fire at " << fx << "," << fy;
  double r = 0, g = 0, b = 0;
  for (int y = static_cast<int>(fy) - block / 2; y < static_cast<int>(fy) + block / 2; ++y)
    for (int x = static_cast<int>(fx) - block / 2; x < static_cast<int>(fx) + block / 2; ++x) {
      r += start.At(x, y)[0];
      g += start.At(x, y)[1];
      b += start.At(x, y)[2];
    }
  EXPECT_GT(r, g * 1.1);
  EXPECT_GT(g, b * 1.2);
  EXPECT_GT(r / (block * block), 120.0);

  // The first frame shows the hands as stored; from the next one on they
  // show the held time. Two times: pixels change only on the clock's face.
  const SPixels three = Pass();
  scene_.HoldClock(At(9, 30, 0));
  scene_.UpdateClock();
  const SPixels halfPastNine = Pass();
  float cx = 0, cy = 0, ex = 0, ey = 0;
  Project(kClockPivot, cx, cy);
  Project(SVector3(kClockPivot.x + kBezelRadius, kClockPivot.y, kClockPivot.z), ex, ey);
  const float radius = std::hypot(ex - cx, ey - cy) + 2.0f;
  int changed = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* p = three.At(x, y);
      const unsigned char* q = halfPastNine.At(x, y);
      const int d = std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
      if (d < 24) continue;
      ++changed;
      if (std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) > radius) ++outside;
    }
  EXPECT_GT(changed, 40) << "the hands did not move";
  EXPECT_EQ(outside, 0) << changed << " pixels changed, the clock at " << cx << "," << cy << " radius "
                        << radius;
}

}  // namespace

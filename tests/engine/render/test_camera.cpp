// Cameras: viewports on the 4 x 3 screen, projection, view orientation, the
// frustum planes built from them, and the camera table's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/Camera.h"
#include "engine/render/GLCalls.h"
#include "tests/support/TempDir.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class CFakeWindow : public CResolutionSource {
 public:
  void GetCurrentSize(int32_t& w, int32_t& h) const override {
    w = width;
    h = height;
  }
  int32_t width = 800;
  int32_t height = 600;
};

// Records the calls a camera makes, as text.
class CCallRecorder : public CGLCalls {
 public:
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
    calls.push_back("viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) +
                    " " + std::to_string(h));
  }
  void MatrixMode(EMatrixMode mode) override {
    calls.push_back(mode == Projection_ ? "projection" : "modelview");
  }
  void LoadMatrix(const float* m) override {
    calls.push_back("load");
    loaded.emplace_back(m, m + 16);
  }
  void Begin(EPrimitive) override {}
  void Vertex(const SVector3&) override {}
  void End() override {}
  std::vector<std::string> calls;
  std::vector<std::vector<float>> loaded;
};

SCamera MakeCamera(int32_t width, int32_t height) {
  SCamera camera;
  camera.width = width;
  camera.height = height;
  camera.Rebuild();
  return camera;
}

// Eye-space position of a world point (the view is stored in OpenGL's layout).
SVector3 ToEye(const SCamera& camera, const SVector3& world) {
  return camera.GetView(SCamera::FullView_).Transposed().TransformPoint(world);
}

TEST(Camera, ViewportInPixelsOfTheFourByThreeScreen) {
  struct Case {
    int32_t width, height;
    float x, y, w, h;
    int32_t expected[4];
  };
  const Case cases[] = {
      {800, 600, 0, 0, 4, 3, {0, 0, 800, 600}},       {800, 600, 2, 1.5f, 2, 1.5f, {400, 300, 400, 300}},
      {1024, 768, 0, 0, 4, 3, {0, 0, 1024, 768}},     {1280, 1024, 1, 1, 2, 1, {320, 341, 640, 341}},
      {333, 200, 0.5f, 0.5f, 1, 1, {41, 33, 83, 66}},  // fractions are truncated
  };
  for (const Case& c : cases) {
    SCamera camera;
    camera.width = c.width;
    camera.height = c.height;
    camera.SetViewport(c.x, c.y, c.w, c.h);
    int32_t pixels[4];
    camera.GetViewportPixels(pixels);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(pixels[i], c.expected[i]) << c.width << "x" << c.height << " item " << i;
  }
}

TEST(Camera, TopAndRightAndTheProjection) {
  float top = 0;
  float right = 0;
  SCamera::ComputeExtent(800, 600, 90.0f, top, right);
  EXPECT_NEAR(top, std::tan(kPi / 6), 1e-5f);
  EXPECT_NEAR(top, 0.57735f, 1e-5f);
  EXPECT_NEAR(right, 0.7698f, 1e-4f);
  SCamera::ComputeExtent(600, 600, 60.0f, top, right);
  EXPECT_NEAR(top, std::tan(kPi / 12), 1e-5f);
  EXPECT_NEAR(right, top, 1e-6f);

  // glFrustum (-right, right, -top, top, 1, 1000), in OpenGL's layout.
  const SCamera camera = MakeCamera(800, 600);
  const float* p = camera.GetProjection().m;
  const float expected[16] = {
      1 / 0.7698004f,    0, 0, 0, 0, 1 / 0.5773503f, 0, 0, 0, 0, -1001.0f / 999.0f, -1, 0, 0,
      -2000.0f / 999.0f, 0};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(p[i], expected[i], 1e-4f) << "element " << i;
}

TEST(Camera, ExtentStaysUsableForWideAndEmptyWindows) {
  struct Case {
    int32_t width, height;
    float fov;
  };
  // A desktop of three monitors side by side, a window of no height, a zero
  // and a negative field of view.
  const Case cases[] = {{5760, 1080, 90}, {800, 0, 90}, {0, 0, 90}, {800, 600, 0}, {800, 600, -30}};
  for (const Case& c : cases) {
    float top = 0;
    float right = 0;
    SCamera::ComputeExtent(c.width, c.height, c.fov, top, right);
    EXPECT_TRUE(std::isfinite(top) && top > 0) << c.width << "x" << c.height << " fov " << c.fov;
    EXPECT_TRUE(std::isfinite(right) && right > 0) << c.width << "x" << c.height << " fov " << c.fov;
  }
  float top = 0;
  float right = 0;
  SCamera::ComputeExtent(800, 0, 90, top, right);
  EXPECT_NEAR(top, std::tan(kPi / 6), 1e-5f);  // the 4 x 3 screen's aspect
}

TEST(Camera, PitchAndYawTurnTheZUpWorld) {
  SCamera camera;
  camera.width = 800;
  camera.height = 600;
  camera.SetPitch(kPi / 2);
  camera.Rebuild();
  // Looking along +Y with +Z up: +Y lies ahead (-Z in the eye), +Z above, +X to the right.
  const SVector3 ahead = ToEye(camera, {0, 1, 0});
  EXPECT_NEAR(ahead.z, -1, 1e-5f);
  EXPECT_NEAR(ToEye(camera, {0, 0, 1}).y, 1, 1e-5f);
  EXPECT_NEAR(ToEye(camera, {1, 0, 0}).x, 1, 1e-5f);

  // Yaw turns the view from +Y towards +X.
  camera.SetYaw(kPi / 2);
  camera.Rebuild();
  EXPECT_NEAR(ToEye(camera, {1, 0, 0}).z, -1, 1e-5f);
  camera.SetYaw(kPi / 4);
  camera.Rebuild();
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(ToEye(camera, {h, h, 0}).z, -1, 1e-5f);

  // Pitch above a quarter turn tilts the view upward.
  camera.SetYaw(0);
  camera.SetPitch(kPi / 2 + 0.3f);
  camera.Rebuild();
  EXPECT_NEAR(ToEye(camera, {0, std::cos(0.3f), std::sin(0.3f)}).z, -1, 1e-5f);

  // The position moves the full view only; the rotation view ignores it.
  camera.SetPitch(kPi / 2);
  camera.SetPosition({3, -2, 1});
  camera.Rebuild();
  {
    const SVector3 eye = ToEye(camera, {3, 8, 1});
    EXPECT_NEAR(eye.x, 0, 1e-4f);
    EXPECT_NEAR(eye.y, 0, 1e-4f);
    EXPECT_NEAR(eye.z, -10, 1e-4f);
    const SVector3 turned = camera.GetView(SCamera::RotationView_).Transposed().TransformPoint({0, 5, 0});
    EXPECT_NEAR(turned.z, -5, 1e-5f);
  }
  const SMatrix4 other = camera.GetView(7);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(other.m[i], SMatrix4::Identity().m[i]);
}

TEST(Camera, ApplySetsViewportProjectionAndTheChosenView) {
  SCamera camera = MakeCamera(800, 600);
  camera.SetViewport(2, 1.5f, 2, 1.5f);
  camera.SetPosition({1, 2, 3});
  camera.Rebuild();
  const std::vector<std::string> prefix = {"viewport 400 300 400 300", "projection", "load", "modelview"};
  struct Case {
    int mode;
    const SMatrix4* modelview;
  };
  const Case cases[] = {{0, &camera.view}, {1, &camera.rotationView}, {2, nullptr}};
  for (const Case& c : cases) {
    CCallRecorder gl;
    camera.Apply(c.mode, gl);
    std::vector<std::string> expected = prefix;
    if (c.modelview) expected.push_back("load");
    EXPECT_EQ(gl.calls, expected) << "mode " << c.mode;
    ASSERT_GE(gl.loaded.size(), 1u);
    EXPECT_EQ(0, std::memcmp(gl.loaded[0].data(), camera.projection.m, sizeof camera.projection.m));
    if (c.modelview) {
      EXPECT_EQ(0, std::memcmp(gl.loaded[1].data(), c.modelview->m, sizeof c.modelview->m));
    }
  }
}

// ---------------------------------------------------------------- frustum

SBoundingBox Sphere(const SVector3& centre, float halfSide) {
  SBoundingBox box;
  box.SetMinMax(centre.Subtract(SVector3(halfSide)), centre.Add(SVector3(halfSide)));
  return box;
}

TEST(Frustum, PlanesOfTheDefaultCamera) {
  SCamera camera = MakeCamera(800, 600);
  camera.SetPitch(kPi / 2);
  camera.Rebuild();
  CFrustum frustum;
  frustum.Build(camera.GetProjection(), camera.GetView(SCamera::FullView_));
  const float top = std::tan(kPi / 6);
  const float right = top * 4 / 3;
  // Right, left, bottom, top, far, near; the normals point inside.
  const float rl = 1 / std::sqrt(1 + right * right);
  const float tb = 1 / std::sqrt(1 + top * top);
  const SVector3 normals[6] = {{-rl, right * rl, 0}, {rl, right * rl, 0}, {0, top * tb, tb},
                               {0, top * tb, -tb},   {0, -1, 0},          {0, 1, 0}};
  const float d[6] = {0, 0, 0, 0, 1000, -1};
  for (int i = 0; i < 6; ++i) {
    const SPlane& p = frustum.GetPlane(i);
    EXPECT_NEAR(p.normal.x, normals[i].x, 1e-4f) << "plane " << i;
    EXPECT_NEAR(p.normal.y, normals[i].y, 1e-4f) << "plane " << i;
    EXPECT_NEAR(p.normal.z, normals[i].z, 1e-4f) << "plane " << i;
    EXPECT_NEAR(p.d, d[i], i == 4 ? 0.5f : 1e-3f) << "plane " << i;  // the far plane loses precision
    EXPECT_NEAR(p.normal.Length(), 1, 1e-5f);
  }
}

TEST(Frustum, SpheresInsideCrossingAndOutside) {
  SCamera camera = MakeCamera(800, 600);
  camera.SetPitch(kPi / 2);
  camera.SetPosition({0, -50, 0});
  camera.Rebuild();
  CFrustum frustum;
  frustum.Build(camera.GetProjection(), camera.GetView(SCamera::FullView_));
  // Box of half side 1 has radius sqrt(3).
  const float r = std::sqrt(3.0f);
  struct Case {
    SVector3 centre;
    bool inside;
  };
  const Case cases[] = {
      {{0, 0, 0}, true},                 // straight ahead
      {{0, -60, 0}, false},              // behind the eye
      {{0, -50, 0}, true},               // around the eye: crosses the near plane
      {{0, 960, 0}, false},              // beyond the far plane
      {{0, 949, 0}, true},               // crossing the far plane
      {{200, 0, 0}, false},              // far off to the right
      {{0, 0, -200}, false},             // far below
      {{0, -49 - r + 0.01f, 0}, true},   // just within reach of the near plane
      {{0, -49 - r - 0.01f, 0}, false},  // just beyond it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frustum.ContainsSphere(Sphere(c.centre, 1)), c.inside)
        << c.centre.x << " " << c.centre.y << " " << c.centre.z;
  }
}

TEST(Frustum, ASphereTouchingAPlaneFromOutsideIsCulled) {
  // Planes of an orthographic box from -2 to 2 in x, y and z, so the distances are exact.
  SMatrix4 projection = SMatrix4::Identity();
  projection.m[0] = projection.m[5] = projection.m[10] = 0.5f;
  CFrustum frustum;
  frustum.Build(projection, SMatrix4::Identity());
  ASSERT_EQ(frustum.GetPlane(0).Distance({0, 0, 0}), 2.0f);
  // A flat box with the half extent (0, 3, 4): its sphere has the radius 5.
  struct Case {
    float x;
    bool inside;
  };
  const Case cases[] = {{7.0f, false}, {6.99f, true}, {7.01f, false}, {-7.0f, false}, {-6.99f, true}};
  for (const Case& c : cases) {
    SBoundingBox box;
    box.SetMinMax({c.x, -3, -4}, {c.x, 3, 4});
    ASSERT_EQ(box.GetRadius(), 5.0f);
    EXPECT_EQ(frustum.ContainsSphere(box), c.inside) << c.x;
  }
}

// ---------------------------------------------------------------- camera manager

class CameraManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages.Initialise(dir.Str().c_str(), "Emberlyn");
    memory.Initialise(&messages);
    cameras.Initialise(&messages, &memory, &window);
  }
  void TearDown() override {
    cameras.Shutdown();
    memory.Release();
    messages.Shutdown();
  }
  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
  CFakeWindow window;
  CCameraManager cameras;
};

TEST_F(CameraManagerTest, CameraZeroExistsWithTheDefaults) {
  EXPECT_EQ(cameras.GetCurrentCamera(), 0);
  const SCamera* camera = cameras.GetCamera(0);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->width, 800);
  EXPECT_EQ(camera->height, 600);
  EXPECT_EQ(camera->viewX, 0.0f);
  EXPECT_EQ(camera->viewY, 0.0f);
  EXPECT_EQ(camera->viewW, 4.0f);
  EXPECT_EQ(camera->viewH, 3.0f);
  EXPECT_EQ(camera->fov, 90.0f);
  EXPECT_EQ(camera->pitch, 0.0f);
  EXPECT_EQ(camera->yaw, 0.0f);
  EXPECT_EQ(cameras.GetCamera(1), nullptr);
  EXPECT_EQ(cameras.CreateCamera(), 1);
}

TEST_F(CameraManagerTest, InvalidIndicesAndDeletion) {
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(cameras.CreateCamera(), i);
  cameras.SetCurrentCamera(5);
  EXPECT_EQ(cameras.GetCurrentCamera(), 5);
  cameras.DeleteCamera(0);
  EXPECT_NE(cameras.GetCamera(0), nullptr);
  cameras.DeleteCamera(5);
  EXPECT_EQ(cameras.GetCurrentCamera(), 0);
  EXPECT_EQ(cameras.GetCamera(5), nullptr);

  struct Case {
    int index;
    int current;
  };
  // Outside the table, a free slot and a used one.
  const Case cases[] = {{-1, 0}, {128, 0}, {1000, 0}, {5, 0}, {3, 3}, {127, 0}};
  for (const Case& c : cases) {
    cameras.SetCurrentCamera(c.index);
    EXPECT_EQ(cameras.GetCurrentCamera(), c.current) << c.index;
  }
  for (int index : {-1, 128, 6}) EXPECT_EQ(cameras.GetCamera(index), nullptr) << index;

  // Deleting a camera that is not current keeps the current one; the freed slot is reused first.
  cameras.SetCurrentCamera(3);
  cameras.DeleteCamera(2);
  cameras.DeleteCamera(-4);
  cameras.DeleteCamera(128);
  EXPECT_EQ(cameras.GetCurrentCamera(), 3);
  EXPECT_EQ(cameras.CreateCamera(), 2);
  EXPECT_EQ(cameras.CreateCamera(), 5);
}

TEST_F(CameraManagerTest, ReusedSlotStartsFromTheDefaults) {
  const int index = cameras.CreateCamera();
  SCamera* camera = cameras.GetCamera(index);
  camera->SetFov(40);
  camera->SetViewport(1, 1, 1, 1);
  camera->SetPosition({4, 5, 6});
  cameras.DeleteCamera(index);
  ASSERT_EQ(cameras.CreateCamera(), index);
  camera = cameras.GetCamera(index);
  EXPECT_EQ(camera->fov, 90.0f);
  EXPECT_EQ(camera->viewW, 4.0f);
  EXPECT_EQ(camera->position.x, 0.0f);
}

TEST_F(CameraManagerTest, UpdateTakesTheResolutionAndRebuilds) {
  const int second = cameras.CreateCamera();
  cameras.GetCamera(second)->SetFov(60);
  window.width = 1024;
  window.height = 512;
  cameras.UpdateCameras();
  for (int index : {0, second}) {
    const SCamera* camera = cameras.GetCamera(index);
    EXPECT_EQ(camera->width, 1024);
    EXPECT_EQ(camera->height, 512);
    float top = 0;
    float right = 0;
    SCamera::ComputeExtent(1024, 512, camera->fov, top, right);
    EXPECT_NEAR(camera->GetProjection().m[5], 1 / top, 1e-4f);
    EXPECT_NEAR(camera->GetProjection().m[0], 1 / right, 1e-4f);
  }
  // fov 90 at aspect 2: the half-angle is a quarter of pi, top 1.
  EXPECT_NEAR(cameras.GetCamera(0)->GetProjection().m[5], 1.0f, 1e-4f);
}

TEST_F(CameraManagerTest, TheHundredAndTwentyNinthCameraIsFatal) {
  for (int i = 1; i < CCameraManager::kCapacity; ++i) ASSERT_EQ(cameras.CreateCamera(), i);
  try {
    cameras.CreateCamera();
    FAIL() << "no fatal error";
  } catch (const SFatalErrorExceptionStruct& e) {
    EXPECT_STREQ(e.message, "Camera Manager: buffer is overflowed");
  }
  EXPECT_NE(ReadWholeFile(dir / "Emberlyn.html")
                .find("!!! Program Aborting: Camera Manager: buffer is overflowed !!!"),
            std::string::npos);
  // A slot given back can be taken again.
  cameras.DeleteCamera(77);
  EXPECT_EQ(cameras.CreateCamera(), 77);
}

TEST(CameraManager, ShutdownAndQueriesWithoutInitialiseAreHarmless) {
  CCameraManager cameras;
  EXPECT_EQ(cameras.GetCamera(0), nullptr);
  cameras.SetCurrentCamera(3);
  EXPECT_EQ(cameras.GetCurrentCamera(), 0);
  cameras.DeleteCamera(3);
  cameras.UpdateCameras();
  cameras.Shutdown();
  cameras.Shutdown();
}

}  // namespace

// Sprite groups without a rendering context: the corners that face the
// camera, the centre, the capacity, emptying and releasing a group, and the
// group table's limits. The shader manager runs on recorded texture calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/Camera.h"
#include "engine/render/OpenGLSubsystem.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SpriteGroup.h"
#include "engine/resources/Surface.h"
#include "tests/support/TempDir.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectVector(const SVector3& actual, const SVector3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class SpriteGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages.Initialise(dir.Str().c_str(), "Emberlyn");
    memory.Initialise(&messages);
    shaders.Initialise({&messages, &memory}, nullptr, &gl, &calls);
    MakeDefaultSurfaceRecord("empty", surface);
  }
  void TearDown() override {
    shaders.Shutdown();
    memory.Release();
  }

  int ShadersInUse() const {
    int used = 0;
    for (int i = 0; i < CShaderManager::kMaxShaders; ++i) used += shaders.IsShaderUsed(i) ? 1 : 0;
    return used;
  }

  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
  COpenGLSubsystem gl;
  CNumberedTextureCalls calls;
  CShaderManager shaders;
  SSurface surface{};
};

// The full view of a camera, as the camera manager rebuilds it.
SMatrix4 ViewOf(float pitch, float yaw, const SVector3& position) {
  SCamera camera;
  camera.width = 800;
  camera.height = 600;
  camera.SetPitch(pitch);
  camera.SetYaw(yaw);
  camera.SetPosition(position);
  camera.Rebuild();
  return camera.GetView(SCamera::FullView_);
}

TEST_F(SpriteGroupTest, CornersFaceTheCamera) {
  struct Case {
    const char* name;
    float pitch, yaw;
    SVector3 eye;
    SVector3 position;
    float size;
    SVector3 corners[4];
  };
  // Worked by hand. Looking along +Y with +Z up, right is +X and up is +Z.
  // Turned a quarter towards +X (looking along +X), right is -Y and up +Z;
  // where the eye stands does not turn the sprites.
  const Case cases[] = {
      {"along +Y",
       kPi / 2,
       0.0f,
       {0, 0, 0},
       {0, 0, 0},
       1.0f,
       {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}}},
      {"along +X, eye moved",
       kPi / 2,
       kPi / 2,
       {10, -5, 2},
       {2, 3, 4},
       0.5f,
       {{2, 3.5f, 4.5f}, {2, 2.5f, 4.5f}, {2, 2.5f, 3.5f}, {2, 3.5f, 3.5f}}},
      // Looking straight down (pitch 0 looks along -Z): right +X, up +Y.
      {"down", 0.0f, 0.0f, {0, 0, 7}, {1, 1, 0}, 2.0f, {{-1, 3, 0}, {3, 3, 0}, {3, -1, 0}, {-1, -1, 0}}},
  };
  for (const Case& c : cases) {
    CSpriteGroup group;
    group.Create(&messages, &memory, &shaders, 4, surface);
    group.AddSprite(c.position, SVector3(1, 1, 1), c.size);
    group.BuildCorners(ViewOf(c.pitch, c.yaw, c.eye));
    ASSERT_EQ(group.GetCount(), 1);
    for (int k = 0; k < 4; ++k)
      ExpectVector(group.GetCorners(0)[k], c.corners[k],
                   std::string(c.name) + " corner " + std::to_string(k));
    group.Release();
  }
}

TEST_F(SpriteGroupTest, CentreIsTheMeanOfThePositions) {
  CSpriteGroup group;
  group.Create(&messages, &memory, &shaders, 8, surface);
  const SMatrix4 view = ViewOf(kPi / 2, 0, SVector3(0, 0, 0));
  group.BuildCorners(view);
  ExpectVector(group.GetCentre(), SVector3(0, 0, 0), "no sprites");

  group.AddSprite(SVector3(1, 2, 3), SVector3(1, 0, 0), 1);
  group.AddSprite(SVector3(3, -2, 5), SVector3(0, 1, 0), 2);
  group.AddSprite(SVector3(-1, 0, 1), SVector3(0, 0, 1), 3);
  ExpectVector(group.GetCentre(), SVector3(0, 0, 0), "before the rebuild");
  group.BuildCorners(view);
  ExpectVector(group.GetCentre(), SVector3(1, 0, 3), "three sprites");

  // Emptied, the next rebuild brings the centre back to the origin.
  group.Clear();
  group.BuildCorners(view);
  ExpectVector(group.GetCentre(), SVector3(0, 0, 0), "emptied");
}

TEST_F(SpriteGroupTest, SpritesBeyondTheCapacityAreIgnored) {
  const SMatrix4 view = ViewOf(kPi / 2, 0, SVector3(0, 0, 0));
  CSpriteGroup group;
  group.Create(&messages, &memory, &shaders, 2, surface);
  group.AddSprite(SVector3(0, 0, 0), SVector3(1, 1, 1), 1);
  group.AddSprite(SVector3(10, 0, 0), SVector3(1, 1, 1), 1);
  group.AddSprite(SVector3(99, 99, 99), SVector3(1, 1, 1), 5);
  EXPECT_EQ(group.GetCount(), 2);
  group.BuildCorners(view);
  ExpectVector(group.GetCentre(), SVector3(5, 0, 0), "the third sprite takes no part");
  ExpectVector(group.GetCorners(1)[0], SVector3(9, 0, 1), "second sprite kept");

  // Groups with no room at all, or a capacity below 0, take nothing.
  for (int32_t capacity : {0, -3}) {
    CSpriteGroup none;
    none.Create(&messages, &memory, &shaders, capacity, surface);
    none.AddSprite(SVector3(1, 1, 1), SVector3(1, 1, 1), 1);
    none.BuildCorners(view);
    EXPECT_EQ(none.GetCount(), 0) << capacity;
    EXPECT_EQ(none.GetCapacity(), 0) << capacity;
    ExpectVector(none.GetCentre(), SVector3(0, 0, 0), "capacity " + std::to_string(capacity));
    none.Release();
  }
  group.Release();
}

TEST_F(SpriteGroupTest, ClearLetsTheGroupBeRefilledFromTheStart) {
  const SMatrix4 view = ViewOf(kPi / 2, 0, SVector3(0, 0, 0));
  CSpriteGroup group;
  group.Create(&messages, &memory, &shaders, 2, surface);
  group.AddSprite(SVector3(1, 0, 0), SVector3(1, 1, 1), 1);
  group.AddSprite(SVector3(2, 0, 0), SVector3(1, 1, 1), 1);
  group.Clear();
  EXPECT_EQ(group.GetCount(), 0);
  EXPECT_EQ(group.GetCapacity(), 2);
  // A full group, once emptied, takes as many sprites again.
  group.AddSprite(SVector3(0, 4, 0), SVector3(1, 1, 1), 1);
  group.AddSprite(SVector3(0, 6, 0), SVector3(1, 1, 1), 1);
  EXPECT_EQ(group.GetCount(), 2);
  group.BuildCorners(view);
  ExpectVector(group.GetCentre(), SVector3(0, 5, 0), "refilled");
  ExpectVector(group.GetCorners(0)[1], SVector3(1, 4, 1), "first sprite of the refill");
  group.Release();
}

TEST_F(SpriteGroupTest, ReleaseFreesTheShaderAndIsHarmlessTwice) {
  // A group that was never created holds no shader, so releasing it leaves
  // other owners' shaders (slot 0 here) alone.
  const int other = shaders.CreateShader(surface);
  ASSERT_EQ(other, 0);
  CSpriteGroup never;
  EXPECT_TRUE(never.IsReleased());
  never.Release();
  EXPECT_TRUE(shaders.IsShaderUsed(other));

  CSpriteGroup group;
  group.Create(&messages, &memory, &shaders, 3, surface);
  EXPECT_FALSE(group.IsReleased());
  const int shader = group.GetShader();
  ASSERT_NE(shader, other);
  EXPECT_TRUE(shaders.IsShaderUsed(shader));
  group.AddSprite(SVector3(3, 3, 3), SVector3(1, 1, 1), 1);
  group.BuildCorners(ViewOf(kPi / 2, 0, SVector3(0, 0, 0)));

  group.Release();
  EXPECT_TRUE(group.IsReleased());
  EXPECT_FALSE(shaders.IsShaderUsed(shader));
  EXPECT_EQ(group.GetCount(), 0);
  EXPECT_EQ(group.GetCapacity(), 0);
  ExpectVector(group.GetCentre(), SVector3(0, 0, 0), "released");
  group.Release();
  EXPECT_TRUE(shaders.IsShaderUsed(other));
  // A released group takes no sprites.
  group.AddSprite(SVector3(1, 1, 1), SVector3(1, 1, 1), 1);
  EXPECT_EQ(group.GetCount(), 0);

  // Creating a group again gives its old shader back first.
  group.Create(&messages, &memory, &shaders, 3, surface);
  group.Create(&messages, &memory, &shaders, 5, surface);
  EXPECT_EQ(ShadersInUse(), 2);
  EXPECT_EQ(group.GetCapacity(), 5);
  group.Release();
  EXPECT_EQ(ShadersInUse(), 1);
}

class SpriteGroupManagerTest : public SpriteGroupTest {
 protected:
  void SetUp() override {
    SpriteGroupTest::SetUp();
    cameras.Initialise(&messages, &memory, nullptr);
    groups.Initialise(&messages, &memory, &cameras, &shaders);
  }
  void TearDown() override {
    groups.Shutdown();
    cameras.Shutdown();
    SpriteGroupTest::TearDown();
  }
  // A used slot with a created group of one sprite at the origin.
  int NewGroup() {
    const int index = groups.CreateGroup();
    groups.GetGroup(index)->Create(&messages, &memory, &shaders, 1, surface);
    groups.GetGroup(index)->AddSprite(SVector3(0, 0, 0), SVector3(1, 1, 1), 1);
    return index;
  }

  CCameraManager cameras;
  CSpriteGroupManager groups;
};

TEST_F(SpriteGroupManagerTest, UpdateBuildsTheCornersForTheCurrentCamera) {
  const int first = NewGroup();
  const int second = NewGroup();
  // Camera 0 looks along +Y; the current one, camera 1, along +X.
  cameras.GetCamera(0)->SetPitch(kPi / 2);
  const int turned = cameras.CreateCamera();
  cameras.GetCamera(turned)->SetPitch(kPi / 2);
  cameras.GetCamera(turned)->SetYaw(kPi / 2);
  cameras.SetCurrentCamera(turned);
  cameras.UpdateCameras();

  groups.Update();
  for (int index : {first, second}) {
    const SVector3* corners = groups.GetGroup(index)->GetCorners(0);
    ExpectVector(corners[0], SVector3(0, 1, 1), "corner 0 of group " + std::to_string(index));
    ExpectVector(corners[2], SVector3(0, -1, -1), "corner 2 of group " + std::to_string(index));
  }
}

TEST_F(SpriteGroupManagerTest, TableLimits) {
  for (int i = 0; i < CSpriteGroupManager::kCapacity; ++i) ASSERT_EQ(NewGroup(), i);
  try {
    groups.CreateGroup();
    FAIL() << "no fatal error";
  } catch (const SFatalErrorExceptionStruct& e) {
    EXPECT_STREQ(e.message, "Sprite group manager: buffer is overflowed");
  }
  EXPECT_NE(ReadWholeFile(dir / "Emberlyn.html")
                .find("!!! Program Aborting: Sprite group manager: buffer is overflowed !!!"),
            std::string::npos);

  // Indices outside the table are ignored.
  for (int index : {-1, 256, 300}) {
    groups.FreeGroup(index);
    EXPECT_EQ(groups.GetGroup(index), nullptr) << index;
  }
  EXPECT_EQ(ShadersInUse(), CSpriteGroupManager::kCapacity);
  EXPECT_NE(groups.GetGroup(0), nullptr);
  EXPECT_NE(groups.GetGroup(255), nullptr);

  // Freeing a group gives its shader back, and the slot is taken next.
  const int shader = groups.GetGroup(17)->GetShader();
  groups.FreeGroup(17);
  EXPECT_EQ(groups.GetGroup(17), nullptr);
  EXPECT_FALSE(shaders.IsShaderUsed(shader));
  EXPECT_EQ(ShadersInUse(), CSpriteGroupManager::kCapacity - 1);
  groups.FreeGroup(17);
  EXPECT_EQ(groups.CreateGroup(), 17);
  // A slot just taken holds a released group until its owner creates it.
  ASSERT_NE(groups.GetGroup(17), nullptr);
  EXPECT_TRUE(groups.GetGroup(17)->IsReleased());

  // Shutdown gives every shader back.
  groups.Shutdown();
  EXPECT_EQ(ShadersInUse(), 0);
  EXPECT_EQ(groups.GetGroup(0), nullptr);
}

TEST(SpriteGroupManager, ShutdownAndQueriesWithoutInitialiseAreHarmless) {
  CSpriteGroupManager groups;
  EXPECT_EQ(groups.GetGroup(0), nullptr);
  groups.FreeGroup(0);
  groups.Update();
  groups.Shutdown();
  groups.Shutdown();
}

}  // namespace

// Drawing a textured model on a real driver (Mesa under an X display): a
// square whose texture is red on its left half and blue on its right shows
// those colours there, and leaves the corners of the view as cleared.
// Skipped where no display or context can be had.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/render/GLCalls.h"
#include "engine/render/OpenGLSubsystem.h"
#include "tests/engine/scene/ModelFixture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ReadPixel.h"

namespace {

using namespace model_test;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A true-colour TGA of one row, top row first: a red texel, then a blue one.
std::string RedBlueTga() {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = 2;  // width
  bytes[14] = 1;  // height
  bytes[16] = 24;
  bytes[17] = 0x20;
  bytes += std::string("\x00\x00\xFF", 3);  // blue, green, red
  bytes += std::string("\xFF\x00\x00", 3);
  return bytes;
}

class CContextWindow final : public CResolutionSource {
 public:
  void GetCurrentSize(int32_t& w, int32_t& h) const override {
    w = kWidth;
    h = kHeight;
  }
};

class ModelGL : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = context.Open();
    if (!why.empty()) GTEST_SKIP() << why;
    messages.Initialise(dir.Str().c_str(), "models");
    memory.Initialise(&messages);
    gl.Initialise(&messages, &memory, nullptr);
    timer.Initialise();
    cameras.Initialise(&messages, &memory, &window);
    builder.Initialise(&messages, &memory);
  }
  void TearDown() override {
    models.Shutdown();
    shaders.Shutdown();
    cameras.Shutdown();
    files.Shutdown();
    gl.Release();
    memory.Release();
  }

  CGLTestContext context;
  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
  COpenGLSubsystem gl;
  CTimer timer;
  CContextWindow window;
  CCameraManager cameras;
  CFileManager files;
  CShaderManager shaders;
  COctreeBuilder builder;
  CModelManager models;
};

TEST_F(ModelGL, ATexturedSquareShowsItsTextureWhereExpected) {
  // 4 wide and 3 high in the plane y = 0, texture u running along +x.
  SModelData square;
  square.frames.push_back({{-2, 0, -1.5f}, {2, 0, -1.5f}, {2, 0, 1.5f}, {-2, 0, 1.5f}});
  square.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  square.faces = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
  square.materials = {{0, 2}};
  CSurfaceWriter surfaces;
  ASSERT_TRUE(surfaces.AddTexture("redblue.tga"));
  std::vector<unsigned char> srf;
  std::string error;
  ASSERT_TRUE(surfaces.Build(srf, error)) << error;
  CPackWriter pack;
  ASSERT_TRUE(pack.Add("Data\\Models\\square.mlf", Bytes(square)));
  ASSERT_TRUE(pack.Add("Data\\Models\\square.srf", std::string(srf.begin(), srf.end())));
  ASSERT_TRUE(pack.Add("Data\\Textures\\redblue.tga", RedBlueTga()));
  ASSERT_TRUE(pack.WriteTo(dir / "pack0.pak", error)) << error;
  files.Initialise(&messages, &memory, dir.Str().c_str());
  shaders.Initialise({&messages, &memory, &files, &timer}, nullptr, &gl);
  models.Initialise({&messages, &memory, &files, &timer}, &cameras, &shaders, &builder);

  const int slot = models.AllocateModel();
  models.OpenModel(models.GetModel(slot), "square.mlf");
  CModel* model = models.GetModel(slot);
  ASSERT_STREQ(model->GetName(), "square.mlf");

  // Five units in front of the square, looking along +Y with +Z up.
  SCamera* camera = cameras.GetCamera(0);
  camera->SetPitch(kHalfPi);
  camera->SetPosition(SVector3(0, -5, 0));
  cameras.UpdateCameras();
  camera->Apply(SCamera::FullView_, GetOpenGLCalls());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  models.UpdateModels();
  model->Draw(camera->GetPosition(), false);
  glFinish();
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // x = -1 and x = +1 of the square, the middles of its two texels, lie
  // about 8 pixels either side of the centre.
  const SPixel left = ReadPixel(kWidth / 2 - 8, kHeight / 2);
  const SPixel right = ReadPixel(kWidth / 2 + 8, kHeight / 2);
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.b, 55);
  EXPECT_GT(right.b, 200);
  EXPECT_LT(right.r, 55);
  const int corners[4][2] = {{1, 1}, {kWidth - 2, 1}, {1, kHeight - 2}, {kWidth - 2, kHeight - 2}};
  for (const auto& at : corners) {
    const SPixel pixel = ReadPixel(at[0], at[1]);
    EXPECT_EQ(pixel.r + pixel.g + pixel.b, 0) << at[0] << ", " << at[1];
  }

  // The debug views draw on the same context without an error.
  model->DrawFaceEdges();
  model->DrawFaceNormals();
  model->DrawOctreeNodes();
  glFinish();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

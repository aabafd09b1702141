// Drawing a sprite group on a real driver (Mesa under an X display): a sprite
// of a known colour in front of the camera covers the middle of the picture
// and leaves the corners of the view as they were cleared. Skipped where no
// display or context can be had.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/Camera.h"
#include "engine/render/GLCalls.h"
#include "engine/render/OpenGLSubsystem.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SpriteGroup.h"
#include "engine/resources/Surface.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ReadPixel.h"
#include "tests/support/TempDir.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kWidth = 64;
constexpr int kHeight = 48;

class SpriteGroupDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = context.Open();
    if (!why.empty()) GTEST_SKIP() << why;
    messages.Initialise(dir.Str().c_str(), "Emberlyn");
    memory.Initialise(&messages);
    shaders.Initialise({&messages, &memory}, nullptr, &gl, nullptr);
    MakeDefaultSurfaceRecord("empty", surface);
    group.Create(&messages, &memory, &shaders, 4, surface);
    MakeShaderWhite(group.GetShader());

    // Five units in front of the sprites, looking along +Y with +Z up.
    camera.width = kWidth;
    camera.height = kHeight;
    camera.SetPitch(kPi / 2);
    camera.SetPosition(SVector3(0, -5, 0));
    camera.Rebuild();
    camera.Apply(SCamera::FullView_, GetOpenGLCalls());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    group.Release();
    shaders.Shutdown();
    memory.Release();
  }

  // The checker image of "empty" would darken the colour it modulates; a
  // single white texel shows the sprite's own colour.
  void MakeShaderWhite(int shader) {
    const CTexture* texture = shaders.GetTexture(shaders.GetTextureIndex(shader, 0, 0));
    ASSERT_NE(texture, nullptr);
    const unsigned char white[3] = {255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, texture->GetName());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Nearest texel, so that no filtering reaches the clamped border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  CGLTestContext context;
  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
  COpenGLSubsystem gl;
  CShaderManager shaders;
  SSurface surface{};
  SCamera camera;
  CSpriteGroup group;
};

TEST_F(SpriteGroupDraw, ASpriteCoversTheMiddleAndNotTheCorners) {
  // Orange, exact in eight bits.
  group.AddSprite(SVector3(0, 0, 0), SVector3(1.0f, 0.5f, 0.0f), 1.0f);
  group.BuildCorners(camera.GetView(SCamera::FullView_));
  group.Draw();
  glFinish();
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const SPixel middle = ReadPixel(kWidth / 2, kHeight / 2);
  EXPECT_EQ(middle.r, 255);
  EXPECT_NEAR(middle.g, 128, 1);
  EXPECT_EQ(middle.b, 0);
  const int corners[4][2] = {{1, 1}, {kWidth - 2, 1}, {1, kHeight - 2}, {kWidth - 2, kHeight - 2}};
  for (const auto& at : corners) {
    const SPixel pixel = ReadPixel(at[0], at[1]);
    EXPECT_EQ(pixel.r + pixel.g + pixel.b, 0) << at[0] << ", " << at[1];
  }
  // Drawing leaves texturing and blending off for whatever comes next.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(SpriteGroupDraw, AnEmptyGroupDrawsNothing) {
  group.AddSprite(SVector3(0, 0, 0), SVector3(1, 1, 1), 1.0f);
  group.Clear();
  group.BuildCorners(camera.GetView(SCamera::FullView_));
  group.Draw();
  glFinish();
  const SPixel middle = ReadPixel(kWidth / 2, kHeight / 2);
  EXPECT_EQ(middle.r + middle.g + middle.b, 0);
}

}  // namespace

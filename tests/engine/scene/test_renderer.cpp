// The render passes on a real driver: culling, the order of the transparent
// things and of the passes, and what hidden models leave out.
#include <gtest/gtest.h>

#include "tests/engine/scene/RendererFixture.h"

namespace renderer_test {
namespace {

class RenderPasses : public RendererFixture {};

TEST_F(RenderPasses, AModelOutsideTheViewDrawsNothing) {
  struct SCase {
    const char* where;
    SVector3 place;
    bool drawn;
  };
  const SCase cases[] = {
      {"in front of the camera", SVector3(0, 0, 0), true},
      {"behind the camera", SVector3(0, -10, 0), false},
      {"far to the right", SVector3(60, 0, 0), false},
      {"beyond the far plane", SVector3(0, 1200, 0), false},
  };
  CCountingCalls counter;
  for (const SCase& c : cases) {
    const int slot = AddModel("square.mlf", c.place, 1, 0, 0);
    Options(slot).unlit = 1;
    models.GetModel(slot)->SetCalls(&counter);
    counter.vertices = 0;
    Frame();
    EXPECT_EQ(counter.vertices > 0, c.drawn) << c.where;
    EXPECT_EQ(CentrePixel().r > 0, c.drawn) << c.where;
    Options(slot).hidden = 1;  // out of the way of the next case
  }
}

TEST_F(RenderPasses, TransparentModelsBlendFarthestFirst) {
  // The nearer pane takes the lower slot, so slot order would be the wrong order.
  const int nearPane = AddModel("glass.mlf", SVector3(0, -1, 0), 0, 1, 0, 0.5f);
  const int farPane = AddModel("glass.mlf", SVector3(0, 1, 0), 1, 0, 0, 0.5f);
  for (int slot : {nearPane, farPane}) {
    Options(slot).transparent = 1;
    Options(slot).unlit = 1;
  }
  Frame();

  ASSERT_EQ(renderer.GetSortedCount(), 2);
  EXPECT_EQ(renderer.GetSorted(0).slot, farPane);
  EXPECT_EQ(renderer.GetSorted(1).slot, nearPane);
  // Red at half over black, then green at half over that: (0.25, 0.5, 0).
  // The other order would give (0.5, 0.25, 0).
  const SPixel pixel = CentrePixel();
  EXPECT_NEAR(pixel.r, 64, 2);
  EXPECT_NEAR(pixel.g, 128, 2);
  EXPECT_EQ(pixel.b, 0);
}

TEST_F(RenderPasses, EqualDistancesKeepTheOrderOfCollection) {
  // Two panes side by side at the same distance, and a sprite group at the
  // distance of the nearer pair's centre.
  const int left = AddModel("glass.mlf", SVector3(-3, 0, 0), 1, 1, 1, 0.5f);
  const int right = AddModel("glass.mlf", SVector3(3, 0, 0), 1, 1, 1, 0.5f);
  const int middle = AddModel("glass.mlf", SVector3(0, 0, 0), 1, 1, 1, 0.5f);
  for (int slot : {left, right, middle}) Options(slot).transparent = 1;
  const int group = AddSprite(SVector3(0, 0, 0), 1, 1, 1, 0.1f);
  Frame();

  ASSERT_EQ(renderer.GetSortedCount(), 4);
  const SRenderItem expected[] = {{CSceneRenderer::kModel, left, 0},
                                  {CSceneRenderer::kModel, right, 0},
                                  {CSceneRenderer::kModel, middle, 0},
                                  {CSceneRenderer::kSpriteGroup, group, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(renderer.GetSorted(i).kind, expected[i].kind) << i;
    EXPECT_EQ(renderer.GetSorted(i).slot, expected[i].slot) << i;
  }
}

TEST_F(RenderPasses, ParticlesAreDrawnAfterTheOpaqueModels) {
  // An opaque blue square behind an orange sprite. The sprite writes no depth,
  // so had it come first the square would cover it.
  const int wall = AddModel("square.mlf", SVector3(0, -2, 0), 0, 0, 1);
  Options(wall).unlit = 1;
  AddSprite(SVector3(0, -3, 0), 1.0f, 0.5f, 0.0f, 0.25f);
  Frame();

  const SPixel pixel = CentrePixel();
  EXPECT_EQ(pixel.r, 255);
  EXPECT_NEAR(pixel.g, 128, 1);
  EXPECT_EQ(pixel.b, 0);
  // Outside the sprite the square shows.
  const SPixel beside = ReadPixel(kWidth / 2 + 8, kHeight / 2);
  EXPECT_EQ(beside.r, 0);
  EXPECT_EQ(beside.b, 255);
}

TEST_F(RenderPasses, HiddenModelsTakeNoPart) {
  const int opaque = AddModel("square.mlf", SVector3(0, 0, 0), 1, 1, 1);
  const int glass = AddModel("glass.mlf", SVector3(0, -1, 0), 1, 1, 1, 0.5f);
  Options(glass).transparent = 1;
  SEngineSettings& settings = config.GetSettings();
  settings.r_show_faces_edges = true;
  settings.r_show_faces_normals = true;
  settings.r_show_octree_nodes = true;

  struct SCase {
    bool hidden;
    bool anythingDrawn;
  };
  for (const SCase c : {SCase{true, false}, SCase{false, true}}) {
    Options(opaque).hidden = c.hidden;
    Options(glass).hidden = c.hidden;
    Frame();
    EXPECT_EQ(renderer.GetSortedCount(), c.hidden ? 0 : 1) << c.hidden;
    EXPECT_EQ(PictureSum() > 0, c.anythingDrawn) << c.hidden;
  }
}

TEST_F(RenderPasses, FrameEndsWithTheStateOfTheStart) {
  const int lit = AddModel("square.mlf", SVector3(0, 0, 0), 1, 1, 1);
  Options(lit).noCulling = 1;
  Options(lit).noDepthTest = 1;
  Options(lit).noDepthWrite = 1;
  Options(lit).polygonOffset = 1;
  Options(lit).twoSided = 1;
  Frame();

  GLint frontFace = 0;
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  EXPECT_EQ(frontFace, GL_CCW);
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace renderer_test

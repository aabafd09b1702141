// The per-frame update: vertex animation with its loop and interpolation,
// placement by the transform, normals and centre.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/scene/ModelFixture.h"

namespace {

using namespace model_test;

// Four frames at two frames a second; in frame k every vertex is moved by
// 10 k along x, so the x of vertex 0 tells which frame shows.
SModelData FourFrames(float framesPerSecond = 2.0f) {
  SModelData m = Square();
  m.animated = true;
  m.framesPerSecond = framesPerSecond;
  const std::vector<SVector3> base = m.frames[0];
  for (int k = 1; k < 4; ++k) {
    std::vector<SVector3> frame = base;
    for (SVector3& p : frame) p.x += 10.0f * static_cast<float>(k);
    m.frames.push_back(frame);
  }
  return m;
}

class ModelAnimation : public ModelTestBase {
 protected:
  CModel* OpenFlag(float framesPerSecond = 2.0f) {
    Start(Entry("flag.mlf", Bytes(FourFrames(framesPerSecond))));
    CModel* model = models.GetModel(Open("flag.mlf"));
    EXPECT_TRUE(Errors().empty());
    return model;
  }
  // One frame of 0.1 s at the speed that makes it `seconds` long.
  void Advance(CModel* model, float seconds) {
    Tick(0.1, seconds * 10.0f);
    models.UpdateModels();
    (void)model;
  }
  // x of vertex 0 minus its x in frame 0.
  static float Shift(const CModel* model) { return model->GetCurrentVertices()[0].x + 0.5f; }
};

struct SFrameCase {
  float seconds;  // played in one frame
  float time;     // the animation clock afterwards
  float shift;    // where vertex 0 is
};

class ModelFrames : public ModelAnimation, public ::testing::WithParamInterface<SFrameCase> {};

TEST_P(ModelFrames, ShowTheFrameOfTheClockWithItsRemainder) {
  const SFrameCase& c = GetParam();
  CModel* model = OpenFlag();
  Advance(model, c.seconds);
  EXPECT_NEAR(model->GetTime(), c.time, 1e-5);
  EXPECT_NEAR(Shift(model), c.shift, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, ModelFrames,
    ::testing::Values(SFrameCase{0.25f, 0.25f, 5.0f},   // half way from frame 0 to frame 1
                      SFrameCase{1.0f, 1.0f, 20.0f},    // frame 2 exactly
                      SFrameCase{1.75f, 1.75f, 15.0f},  // half way from frame 3 back towards frame 0
                      SFrameCase{2.5f, 0.5f, 10.0f},    // one loop off: frame 1 exactly
                      SFrameCase{4.2f, 0.2f, 4.0f},     // two loops off, the remainder stays
                      SFrameCase{-0.25f, 1.75f, 15.0f}  // backwards at a negative engine speed
                      ));

TEST_F(ModelAnimation, TheClockRunsOnOverManyFrames) {
  CModel* model = OpenFlag();
  for (int i = 0; i < 30; ++i) Advance(model, 0.1f);  // 3 s: one loop and 1 s
  EXPECT_NEAR(model->GetTime(), 1.0f, 1e-4);
  EXPECT_NEAR(Shift(model), 20.0f, 1e-2);
}

TEST_F(ModelAnimation, WithoutARateTheFirstFrameHolds) {
  for (float rate : {0.0f, -3.0f, NAN, INFINITY}) {
    SCOPED_TRACE(rate);
    CModel* model = OpenFlag(rate);
    Advance(model, 0.7f);
    EXPECT_EQ(Shift(model), 0.0f);
    for (uint32_t i = 0; i < model->GetVertexCount(); ++i)
      EXPECT_TRUE(std::isfinite(model->GetCurrentVertices()[i].x));
    models.Shutdown();
    shaders.Shutdown();
    files.Shutdown();
  }
}

TEST_F(ModelAnimation, SetFramesPerSecondChangesThePace) {
  CModel* model = OpenFlag();
  model->SetFramesPerSecond(4.0f);
  Advance(model, 0.5f);  // frame 2 at four frames a second
  EXPECT_NEAR(Shift(model), 20.0f, 1e-4);
}

TEST_F(ModelAnimation, AStaticModelMovesOnlyWhenItsPlacementChanged) {
  Start(Entry("chair.mlf", Bytes(Square())));
  CModel* model = models.GetModel(Open("chair.mlf"));
  models.UpdateModels();
  EXPECT_EQ(model->GetCentre().x, 0.0f);
  model->ApplyTransform(SMatrix4::Translation(SVector3(3, 0, 0)));
  // Nothing moves before the update.
  EXPECT_EQ(model->GetCurrentVertices()[0].x, -0.5f);
  models.UpdateModels();
  EXPECT_EQ(model->GetCurrentVertices()[0].x, 2.5f);
  EXPECT_EQ(model->GetCentre().x, 3.0f);
  // The face normals of the square, whose faces wind from +x towards +z.
  EXPECT_NEAR(model->GetFaceNormals()[0].y, -1.0f, 1e-6);
}

TEST_F(ModelAnimation, AnAppliedRotationActsFirstOnTheModelThenTheBasePlacement) {
  Start(Entry("hand.mlf", Bytes(Square())));
  CModel* model = models.GetModel(Open("hand.mlf"));
  model->ApplyTransform(SMatrix4::Translation(SVector3(10, 0, 0)));
  model->SaveBaseTransform();
  for (int frame = 0; frame < 2; ++frame) {
    model->RestoreBaseTransform();
    model->ApplyTransform(SMatrix4::RotationY(kHalfPi));
    models.UpdateModels();
  }
  // Vertex 1 (0.5, 0, -0.5) turned a quarter about the model's own Y axis
  // gives (-0.5, 0, -0.5), placed 10 along x.
  const SVector3& p = model->GetCurrentVertices()[1];
  EXPECT_NEAR(p.x, 9.5f, 1e-5);
  EXPECT_NEAR(p.y, 0.0f, 1e-5);
  EXPECT_NEAR(p.z, -0.5f, 1e-5);
}

TEST_F(ModelAnimation, AnAnimatedModelIsPlacedEveryFrame) {
  CModel* model = OpenFlag();
  model->ApplyTransform(SMatrix4::Translation(SVector3(0, 0, 5)));
  Advance(model, 1.0f);
  EXPECT_NEAR(model->GetCurrentVertices()[0].z, 4.5f, 1e-5);
  EXPECT_NEAR(Shift(model), 20.0f, 1e-4);
  EXPECT_NEAR(model->GetCentre().x, 20.0f, 1e-4);
  EXPECT_NEAR(model->GetCentre().z, 5.0f, 1e-5);
}

}  // namespace

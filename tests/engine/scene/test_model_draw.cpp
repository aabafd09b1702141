// Drawing on recorded calls: one batch per material with the visible faces,
// sorted pairs farthest first, culling by the view, the rotation view, and
// the debug views.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/scene/ModelFixture.h"

namespace {

using namespace model_test;

// Squares facing the camera side by side along y, each a pair of faces, with
// one material per square.
SModelData Squares(const std::vector<float>& ys) {
  SModelData m;
  m.frames.emplace_back();
  m.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (size_t i = 0; i < ys.size(); ++i) {
    const uint32_t v = static_cast<uint32_t>(4 * i);
    const float y = ys[i];
    m.frames[0].insert(m.frames[0].end(), {{-1, y, -1}, {1, y, -1}, {1, y, 1}, {-1, y, 1}});
    m.faces.push_back({{v, v + 1, v + 2}, {0, 1, 2}});
    m.faces.push_back({{v, v + 2, v + 3}, {0, 2, 3}});
    m.materials.push_back({static_cast<uint32_t>(2 * i), 2});
  }
  return m;
}

// The y of each batch's first vertex, batches without vertices left out.
std::vector<float> BatchDepths(const CRecordingModelCalls& calls) {
  std::vector<float> ys;
  for (const auto& b : calls.batches)
    if (!b.vertices.empty()) ys.push_back(b.vertices[0].y);
  return ys;
}

class ModelDraw : public ModelTestBase {
 protected:
  CModel* OpenSquares(const std::vector<float>& ys, int* slotOut = nullptr) {
    Start(Entry("room.mlf", Bytes(Squares(ys)), static_cast<int>(ys.size())));
    const int slot = Open("room.mlf");
    if (slotOut) *slotOut = slot;
    CModel* model = models.GetModel(slot);
    EXPECT_TRUE(Errors().empty());
    models.UpdateModels();
    calls.Clear();
    return model;
  }
};

TEST_F(ModelDraw, OneBatchPerMaterialWithANormalPerFace) {
  CModel* model = OpenSquares({5, 8});
  model->SetColour(0.5f, 0.25f, 1, 0.5f);
  model->Draw(SVector3(), false);
  ASSERT_EQ(calls.state.size(), 1u);
  EXPECT_EQ(calls.state[0], "colour4 0.5 0.25 1 0.5");
  ASSERT_EQ(calls.batches.size(), 2u);
  for (const auto& batch : calls.batches) {
    EXPECT_EQ(batch.kind, "triangles");
    EXPECT_EQ(batch.vertices.size(), 6u);
    EXPECT_EQ(batch.texCoords.size(), 6u);
    EXPECT_EQ(batch.normals, 2);
  }
  EXPECT_EQ(calls.batches[1].vertices[0].y, 8.0f);
  EXPECT_EQ(calls.batches[0].texCoords[4].x, 1.0f);  // face 1, corner 1: coordinate 2
}

TEST_F(ModelDraw, SortedPairsComeFarthestFirstAndAnOddFaceIsLeftOut) {
  SModelData data = Squares({5, 20, 10, 10.5f});
  // A seventh face closes the list; it has no partner.
  data.faces.push_back({{0, 1, 2}, {0, 1, 2}});
  data.materials.back().count = 3;
  Start(Entry("glass.mlf", Bytes(data), 4));
  CModel* model = models.GetModel(Open("glass.mlf"));
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  models.UpdateModels();
  calls.Clear();
  model->Draw(SVector3(), true);
  // Each face on its own, no normals; pairs less than 1 apart still in order.
  EXPECT_EQ(BatchDepths(calls), (std::vector<float>{20, 20, 10.5f, 10.5f, 10, 10, 5, 5}));
  EXPECT_EQ(calls.batches.size(), 8u);
  for (const auto& batch : calls.batches) EXPECT_EQ(batch.normals, 0);
}

TEST_F(ModelDraw, SortedPairsAreSortedWhereTheyStandInTheWorld) {
  CModel* model = OpenSquares({5, 20});
  // Pushed behind the eye and turned about: the square modelled at 5 is now
  // the farther one (at -5 + 30 = 25 against 10).
  model->ApplyTransform(SMatrix4::Translation(SVector3(0, 30, 0)));
  model->ApplyTransform(SMatrix4::RotationZ(3.14159265f));
  models.UpdateModels();
  calls.Clear();
  model->Draw(SVector3(), true);
  const std::vector<float> ys = BatchDepths(calls);
  ASSERT_EQ(ys.size(), 4u);
  EXPECT_NEAR(ys[0], 25.0f, 1e-4);
  EXPECT_NEAR(ys[2], 10.0f, 1e-4);
}

TEST_F(ModelDraw, AModelBehindTheCameraDrawsNoFace) {
  CModel* model = OpenSquares({-10});
  EXPECT_EQ(model->GetVisibleNodeCount(), 0);
  model->Draw(SVector3(), false);
  EXPECT_EQ(calls.VertexCount("triangles"), 0);
  model->Draw(SVector3(), true);
  EXPECT_EQ(calls.VertexCount("triangles"), 0);
  // Turned to face the other way it comes into view.
  model->ApplyTransform(SMatrix4::RotationZ(3.14159265f));
  models.UpdateModels();
  EXPECT_EQ(model->GetVisibleNodeCount(), 1);
  model->Draw(SVector3(), false);
  EXPECT_EQ(calls.VertexCount("triangles"), 6);
}

TEST_F(ModelDraw, ARotationViewModelIsCulledWithoutTheCameraTranslation) {
  int slot = 0;
  CModel* model = OpenSquares({10}, &slot);
  // The camera passes the model: in the full view it lies behind.
  cameras.GetCamera(0)->SetPosition(SVector3(0, 50, 0));
  cameras.UpdateCameras();
  models.UpdateModels();
  EXPECT_EQ(model->GetVisibleNodeCount(), 0);
  models.GetOptions(slot).rotationView = 1;
  models.UpdateModels();
  EXPECT_EQ(model->GetVisibleNodeCount(), 1);
}

TEST_F(ModelDraw, HiddenAndEmptySlotsTakeNoPart) {
  int slot = 0;
  OpenSquares({10}, &slot);
  const int unopened = models.AllocateModel();
  EXPECT_FALSE(models.IsSkipped(slot));
  EXPECT_TRUE(models.IsSkipped(unopened));
  EXPECT_TRUE(models.IsSkipped(unopened + 1));  // free
  EXPECT_TRUE(models.IsSkipped(-1));
  models.GetOptions(slot).hidden = 1;
  EXPECT_TRUE(models.IsSkipped(slot));
}

TEST_F(ModelDraw, DebugViewsOutlineFacesNormalsAndTheOctree) {
  CModel* model = OpenSquares({5, 8});
  model->DrawFaceEdges();
  EXPECT_EQ(calls.state, (std::vector<std::string>{"colour3 1 1 1", "polygon lines", "polygon fill"}));
  ASSERT_EQ(calls.batches.size(), 1u);
  EXPECT_EQ(calls.batches[0].vertices.size(), 12u);

  calls.Clear();
  model->DrawFaceNormals();
  ASSERT_EQ(calls.batches.size(), 1u);
  const auto& lines = calls.batches[0];
  EXPECT_EQ(lines.kind, "lines");
  ASSERT_EQ(lines.vertices.size(), 8u);
  const SVector3 normal = lines.vertices[1] - lines.vertices[0];
  EXPECT_NEAR(normal.Length(), 0.1f, 1e-6);
  EXPECT_NEAR(normal.y, -0.1f, 1e-6);
  EXPECT_EQ(calls.state.back(), "colour3 1 1 1");

  calls.Clear();
  model->DrawOctreeNodes();
  // Two closed strips and four upright edges of the one node box.
  EXPECT_EQ(calls.VertexCount("strip"), 10);
  EXPECT_EQ(calls.VertexCount("lines"), 8);

  // An empty model draws nothing at all.
  calls.Clear();
  model->Reset();
  model->Draw(SVector3(), false);
  model->Draw(SVector3(), true);
  model->DrawFaceEdges();
  model->DrawFaceNormals();
  model->DrawOctreeNodes();
  model->Update(CFrustum());
  EXPECT_TRUE(calls.batches.empty());
}

}  // namespace

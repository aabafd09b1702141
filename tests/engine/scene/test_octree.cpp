// The octree: the builder's one-leaf cube, the walk that skips whole subtrees
// outside the view, boxes that follow the model's transform.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/scene/ModelFixture.h"

namespace {

using namespace model_test;

class Octree : public ModelTestBase {
 protected:
  void SetUp() override {
    ModelTestBase::SetUp();
    frustum.Build(cameras.GetCamera(0)->GetProjection(), cameras.GetCamera(0)->GetView(SCamera::FullView_));
  }
  // A node whose box is a cube of half side h around centre.
  static void Place(SOctreeNode& node, const SVector3& centre, float h) {
    node.box.SetMinMax(centre - SVector3(h), centre + SVector3(h));
  }
  CFrustum frustum;
};

TEST_F(Octree, AFlatModelGetsACubeOneLeafOverEveryFace) {
  // Square() lies flat in y = 0, 1 wide; the root is still as deep as wide.
  const SModelData data = Square(3.0f, 1.0f);
  COctree octree;
  builder.BuildOctree(octree, 2, 4, data.frames[0].data());
  ASSERT_EQ(octree.GetNodeCount(), 1);
  const SOctreeNode& root = octree.GetNodes()[0];
  EXPECT_TRUE(root.leaf);
  EXPECT_EQ(root.lastDescendant, 0);
  EXPECT_EQ(root.firstIndex, 0);
  EXPECT_EQ(root.faceCount, 2);
  const float h = 0.5f + 2 * COctreeBuilder::kMargin;
  EXPECT_NEAR(root.box.GetWorldMin().x, 3.0f - h, 1e-6);
  EXPECT_NEAR(root.box.GetWorldMin().y, -h, 1e-6);
  EXPECT_NEAR(root.box.GetWorldMax().y, h, 1e-6);
  EXPECT_NEAR(root.box.GetWorldMax().z, 1.0f + h, 1e-6);
  EXPECT_GT(root.box.GetWorldMax().y - root.box.GetWorldMin().y, 1.0f);
  ASSERT_EQ(octree.GetFaceIndexCount(), 2);
  EXPECT_EQ(octree.GetFaceIndex()[1], 1);
  octree.Release();
  EXPECT_EQ(octree.GetNodeCount(), 0);
}

TEST_F(Octree, TheWalkSkipsSubtreesOutsideAndListsLeavesInside) {
  // 0 root (inner, around the view), 1 inner behind the camera with leaf 2,
  // 3 leaf in view, 4 leaf behind.
  COctree octree;
  octree.Allocate(&messages, &memory, 5, 0);
  SOctreeNode* n = octree.GetNodes();
  Place(n[0], SVector3(0, 10, 0), 30);
  n[0].lastDescendant = 4;
  Place(n[1], SVector3(0, -20, 0), 2);
  n[1].lastDescendant = 2;
  // Leaf 2 is in view, but its parent is not: the walk never gets there.
  Place(n[2], SVector3(0, 10, 0), 1);
  n[2].leaf = true;
  n[2].lastDescendant = 2;
  Place(n[3], SVector3(0, 10, 0), 1);
  n[3].leaf = true;
  n[3].lastDescendant = 3;
  Place(n[4], SVector3(0, -10, 0), 1);
  n[4].leaf = true;
  n[4].lastDescendant = 4;

  int32_t list[4] = {-1, -1, -1, -1};
  int32_t count = -1;
  octree.CollectVisibleLeaves(frustum, 4, count, list);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0], 3);

  // A list of room for one keeps to it.
  n[4].box = n[3].box;
  int32_t one[2] = {-1, -7};
  octree.CollectVisibleLeaves(frustum, 1, count, one);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(one[1], -7);
  octree.Release();
}

TEST_F(Octree, ABoxTurnedWithItsModelCullsWhereTheModelNowIs) {
  // A bar along x off to the side at (40, 10): outside the view, whose half
  // angle is under 40 degrees. Its root is a cube of half side 5.
  SModelData bar;
  bar.frames.push_back({{35, 9.5f, 0}, {45, 9.5f, 0}, {45, 10.5f, 0}});
  bar.texCoords = {{0, 0}};
  bar.faces = {{{0, 1, 2}, {0, 0, 0}}};
  bar.materials = {{0, 1}};
  Start(Entry("bar.mlf", Bytes(bar)));
  CModel* model = models.GetModel(Open("bar.mlf"));
  models.UpdateModels();
  EXPECT_EQ(model->GetVisibleNodeCount(), 0);
  EXPECT_EQ(model->GetFaceVisible()[0], 0);

  // An eighth of a turn about z brings it to about 31 degrees off the view.
  model->ApplyTransform(SMatrix4::RotationZ(kHalfPi / 2));
  const SBoundingBox& box = model->GetOctree().GetNodes()[0].box;
  // The world box bounds the eight turned corners: wider than the cube.
  EXPECT_NEAR(box.GetWorldMax().x - box.GetWorldMin().x, 10.0f * std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(box.GetCentre().x, 30.0f / std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(box.GetCentre().y, 50.0f / std::sqrt(2.0f), 1e-3);
  models.UpdateModels();
  EXPECT_EQ(model->GetVisibleNodeCount(), 1);
  EXPECT_EQ(model->GetFaceVisible()[0], 1);

  model->RestoreBaseTransform();
  models.UpdateModels();
  EXPECT_EQ(model->GetVisibleNodeCount(), 0);
}

TEST_F(Octree, ACopyTakesTheCopysOwnPlacement) {
  SModelData data = Square(0, 0);
  for (SVector3& p : data.frames[0]) p.y += 10;
  Start(Entry("cup.mlf", Bytes(data)));
  CModel* model = models.GetModel(Open("cup.mlf"));
  model->ApplyTransform(SMatrix4::Translation(SVector3(0, -20, 0)));  // behind the camera
  CModel* copy = models.GetModel(models.AllocateModel());
  ASSERT_TRUE(copy->CopyFrom(&messages, &memory, &files, &timer, &shaders, &builder, *model));
  models.UpdateModels();
  EXPECT_EQ(model->GetVisibleNodeCount(), 0);
  // The copy stands where the file put it, in view.
  EXPECT_EQ(copy->GetVisibleNodeCount(), 1);
}

}  // namespace

// Vectors, matrices, planes, bounding boxes, the frustum and the random numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/render/GLCalls.h"
#include "engine/render/Math.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The tolerance is absolute and applies to each component by itself. Pass 0 to demand exact
// values.
void ExpectVector(const SVector3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

void ExpectMatrix(const SMatrix4& a, const SMatrix4& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// The values land in m in the order written, so the first four become m[0] to m[3]. Give exactly
// sixteen: the index is not checked against the array's size.
SMatrix4 FromRows(std::initializer_list<float> values) {
  SMatrix4 r;
  int i = 0;
  for (float v : values) r.m[i++] = v;
  return r;
}

TEST(Vector3, ProductsAndArithmetic) {
  const SVector3 a(1, 2, 3);
  const SVector3 b(4, -5, 6);
  // 1*4 + 2*(-5) + 3*6 = 4 - 10 + 18 = 12.
  EXPECT_FLOAT_EQ(a.Dot(b), 12.0f);
  // x is 2*6 - 3*(-5) = 27, y is 3*4 - 1*6 = 6 and z is 1*(-5) - 2*4 = -13.
  ExpectVector(a.Cross(b), 27.0f, 6.0f, -13.0f);
  ExpectVector(SVector3(1, 0, 0).Cross(SVector3(0, 1, 0)), 0, 0, 1);
  ExpectVector(a.Subtract(b), -3, 7, -3);
  ExpectVector(a.Divide(4.0f), 0.25f, 0.5f, 0.75f);
  ExpectVector(a.Negate(), -1, -2, -3);
  // The three in-place steps build on each other: x goes 1 + 4 = 5, then 10, then 2.5.
  SVector3 c = a;
  c.AddInPlace(b);
  c.ScaleInPlace(2.0f);
  c.DivideInPlace(4.0f);
  ExpectVector(c, 2.5f, -1.5f, 4.5f);
  // The one-argument constructor fills all three components, so the length is the root of 3 * 4.
  EXPECT_FLOAT_EQ(SVector3(2.0f).Length(), std::sqrt(12.0f));
}

TEST(Vector3, SetLengthLeavesTinyAndUndefinedRatiosAlone) {
  struct Case {
    SVector3 v;
    float length;
    SVector3 expected;
  };
  // The ratio in these rows is the present length over the wanted one, and the components are
  // divided by it. For {3, 4, 0} and 10 it is 5 / 10 = 0.5, so 3 becomes 6. For a wanted length of
  // 0 it is infinite, and dividing by it gives 0. For -5 it is -1, which must not be taken for a
  // tiny ratio.
  const Case cases[] = {
      {{3, 4, 0}, 10.0f, {6, 8, 0}},
      {{3, 4, 0}, 1.0f, {0.6f, 0.8f, 0}},
      {{0, 0, -2}, 0.5f, {0, 0, -0.5f}},
      {{3, 4, 0}, -5.0f, {-3, -4, 0}},       // a negative length flips the vector
      {{0, 0, 0}, 1.0f, {0, 0, 0}},          // zero vector: unchanged, no division by zero
      {{1e-6f, 0, 0}, 1.0f, {1e-6f, 0, 0}},  // ratio below 0.00001
      {{0, 0, 0}, 0.0f, {0, 0, 0}},          // 0 / 0 is not a number: unchanged
      {{3, 4, 0}, 0.0f, {0, 0, 0}},          // length 0 gives the zero vector
  };
  for (const Case& c : cases) {
    SVector3 v = c.v;
    v.SetLength(c.length);
    ExpectVector(v, c.expected.x, c.expected.y, c.expected.z);
  }
  // Normalised has to work on a copy: the second check sees the source still at length 5.
  const SVector3 original(0, 3, 4);
  ExpectVector(original.Normalised(), 0, 0.6f, 0.8f);
  ExpectVector(original, 0, 3, 4);
}

TEST(Matrix4, ConcatenateIsTheRowMajorProduct) {
  const SMatrix4 a = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const SMatrix4 b = FromRows({2, 0, 0, 1, 0, 1, 0, 0, 1, 0, 3, 0, 0, 2, 0, 1});
  // The first row shows the rule, row of a times column of b: 1*2 + 3*1 = 5, 2*1 + 4*2 = 10, 3*3 =
  // 9 and 1*1 + 4*1 = 5.
  const SMatrix4 expected = FromRows({5, 10, 9, 5, 17, 22, 21, 13, 29, 34, 33, 21, 41, 46, 45, 29});
  ExpectMatrix(SMatrix4::Concatenate(a, b), expected);
  SMatrix4 c = a;
  // Apply multiplies its argument in on the right, so c becomes a times b and not b times a.
  c.Apply(b);
  ExpectMatrix(c, expected);
  // (A B)^T = B^T A^T, the identity the camera and the frustum rely on.
  ExpectMatrix(SMatrix4::Concatenate(a, b).Transposed(),
               SMatrix4::Concatenate(b.Transposed(), a.Transposed()));
  ExpectMatrix(SMatrix4::Concatenate(a, SMatrix4::Identity()), a);
  ExpectMatrix(SMatrix4::Concatenate(a, SMatrix4::Zero()), SMatrix4::Zero());
}

TEST(Matrix4, TransposeSwapsAcrossTheDiagonal) {
  SMatrix4 a = FromRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  a.Transpose();
  ExpectMatrix(a, FromRows({0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));
}

TEST(Matrix4, RotationsAndTranslationsUndoEachOther) {
  const float angles[] = {0.3f, -1.2f, kPi / 2, 2.9f};
  for (float a : angles) {
    ExpectMatrix(SMatrix4::Concatenate(SMatrix4::RotationX(a), SMatrix4::RotationX(-a)),
                 SMatrix4::Identity());
    ExpectMatrix(SMatrix4::Concatenate(SMatrix4::RotationY(a), SMatrix4::RotationY(-a)),
                 SMatrix4::Identity());
    ExpectMatrix(SMatrix4::Concatenate(SMatrix4::RotationZ(a), SMatrix4::RotationZ(-a)),
                 SMatrix4::Identity());
    // A rotation's inverse is its transpose.
    ExpectMatrix(SMatrix4::Concatenate(SMatrix4::RotationZ(a), SMatrix4::RotationZ(a).Transposed()),
                 SMatrix4::Identity());
  }
  const SVector3 v(1.5f, -2, 7);
  ExpectMatrix(SMatrix4::Concatenate(SMatrix4::Translation(v), SMatrix4::Translation(v.Negate())),
               SMatrix4::Identity());
}

TEST(Matrix4, TransformPointFollowsTheRightHandRule) {
  ExpectVector(SMatrix4::RotationZ(kPi / 2).TransformPoint({1, 0, 0}), 0, 1, 0);
  ExpectVector(SMatrix4::RotationX(kPi / 2).TransformPoint({0, 1, 0}), 0, 0, 1);
  ExpectVector(SMatrix4::RotationY(kPi / 2).TransformPoint({0, 0, 1}), 1, 0, 0);
  ExpectVector(SMatrix4::Translation({1, 2, 3}).TransformPoint({10, 20, 30}), 11, 22, 33);
  // Apply composes to the right: the translation acts first, then the rotation.
  SMatrix4 m = SMatrix4::Identity();
  m.ApplyRotationZ(kPi / 2);
  m.ApplyTranslation({1, 0, 0});
  // The origin first moves to (1, 0, 0) and the quarter turn then takes it to (0, 1, 0). Composed
  // the other way round, the result would be (1, 0, 0).
  ExpectVector(m.TransformPoint({0, 0, 0}), 0, 1, 0);
  // The x translation is stored in m[3], the end of the first row, so points are treated as
  // columns to the right of the matrix.
  EXPECT_FLOAT_EQ(m.m[3], m.TransformPoint({0, 0, 0}).x);
}

TEST(Plane, FromValuesNormalisesUnlessDegenerate) {
  // The normal has length 5 and d is divided along with it, 10 / 5 = 2. Otherwise distances would
  // be off by that factor. For the point (0, 3, 4) this gives 0.6*3 + 0.8*4 + 2 = 7.
  const SPlane p = SPlane::FromValues(0, 3, 4, 10);
  ExpectVector(p.normal, 0, 0.6f, 0.8f);
  EXPECT_FLOAT_EQ(p.d, 2.0f);
  EXPECT_NEAR(p.Distance({0, 0, 0}), 2.0f, 1e-6f);
  EXPECT_NEAR(p.Distance({0, 3, 4}), 7.0f, 1e-5f);
  // A normal of length 1e-6 is too short to divide by, so both the normal and d keep their values.
  // The tolerance of 0 makes sure that nothing was scaled.
  const SPlane flat = SPlane::FromValues(0, 1e-6f, 0, 5);
  ExpectVector(flat.normal, 0, 1e-6f, 0, 0);
  EXPECT_FLOAT_EQ(flat.d, 5.0f);
}

TEST(BoundingBox, BuildFromPoints) {
  // No single point holds all the minima or all the maxima, so each axis has to be tracked by
  // itself.
  const SVector3 points[] = {{1, -2, 3}, {-4, 5, 0}, {2, 2, -6}};
  SBoundingBox box;
  box.BuildFromPoints(3, points);
  ExpectVector(box.min, -4, -2, -6);
  ExpectVector(box.max, 2, 5, 3);
  ExpectVector(box.GetWorldMin(), -4, -2, -6);
  ExpectVector(box.GetWorldMax(), 2, 5, 3);
  ExpectVector(box.GetCentre(), -1, 1.5f, -1.5f);
  ExpectVector(box.GetHalfExtent(), 3, 3.5f, 4.5f);
  // The radius is the length of the half extent (3, 3.5, 4.5), the distance from the centre to a
  // corner.
  EXPECT_NEAR(box.GetRadius(), std::sqrt(9 + 12.25f + 20.25f), 1e-5f);
  ExpectMatrix(box.transform, SMatrix4::Identity());

  SBoundingBox empty;
  // With a count of 0 the bounds keep their inverted start values, min above max, so an empty box
  // can be told from a box around a single point.
  empty.BuildFromPoints(0, nullptr);
  ExpectVector(empty.min, 100000, 100000, 100000);
  ExpectVector(empty.max, -100000, -100000, -100000);
}

TEST(BoundingBox, SetTransformKeepsTheLocalBoxAndBoundsTheTurnedOne) {
  SBoundingBox box;
  box.SetMinMax({-1, -1, 0}, {1, 1, 2});
  // The rotation is applied on the right of the translation, so the box turns about its own origin
  // before it moves by (10, 0, 5).
  SMatrix4 m = SMatrix4::Translation({10, 0, 5});
  m.ApplyRotationZ(kPi / 4);
  box.SetTransform(m);
  const float s = std::sqrt(2.0f);
  ExpectVector(box.min, -1, -1, 0);
  ExpectVector(box.max, 1, 1, 2);
  ExpectMatrix(box.transform, m);
  ExpectMatrix(box.base, SMatrix4::Identity());
  // Turned by 45 degrees, the corners (±1, ±1) land on the axes at a distance of √2. The world box
  // is therefore wider than the local one in x and y, while z only shifts from 0..2 to 5..7.
  ExpectVector(box.GetWorldMin(), 10 - s, -s, 5);
  ExpectVector(box.GetWorldMax(), 10 + s, s, 7);
  ExpectVector(box.GetCentre(), 10, 0, 6);
  ExpectVector(box.GetHalfExtent(), s, s, 1);
  // The radius belongs to the world box: its half extent (√2, √2, 1) has the length √5, where the
  // local half extent (1, 1, 1) would give √3.
  EXPECT_NEAR(box.GetRadius(), std::sqrt(5.0f), 1e-5f);
  // A fresh build drops the transform again.
  box.SetMinMax({0, 0, 0}, {2, 2, 2});
  ExpectMatrix(box.transform, SMatrix4::Identity());
  ExpectVector(box.GetCentre(), 1, 1, 1);
}

// Records each Begin ... End as one primitive with its vertices.
class CLineRecorder : public CGLCalls {
 public:
  struct SPrimitive {
    EPrimitive kind;
    std::vector<SVector3> points;
    bool ended = false;
  };
  void Viewport(int32_t, int32_t, int32_t, int32_t) override {}
  void MatrixMode(EMatrixMode) override {}
  void LoadMatrix(const float*) override {}
  void Begin(EPrimitive kind) override { primitives.push_back({kind, {}}); }
  void Vertex(const SVector3& point) override {
    // ASSERT_FALSE returns from this function when no Begin came first, so back() is not called on
    // an empty list.
    ASSERT_FALSE(primitives.empty());
    primitives.back().points.push_back(point);
  }
  void End() override { primitives.back().ended = true; }
  std::vector<SPrimitive> primitives;
};

TEST(BoundingBox, DrawEdgesDrawsTheTwelveWorldEdges) {
  SBoundingBox box;
  box.SetMinMax({0, 0, 0}, {1, 2, 3});
  box.SetTransform(SMatrix4::Translation({5, 0, 0}));
  CLineRecorder gl;
  box.DrawEdges(gl);
  // Every edge joins two corners of the world box that differ in one axis.
  std::vector<std::pair<int, int>> edges;
  // Turns a corner into a number from 0 to 7 with one bit for each axis: x = 6 gives 1, y = 2
  // gives 2 and z = 3 gives 4, so (6, 0, 3) is 5. Comparing floats exactly works because the
  // coordinates are small whole numbers.
  auto corner = [](const SVector3& p) {
    EXPECT_TRUE(p.x == 5 || p.x == 6);
    EXPECT_TRUE(p.y == 0 || p.y == 2);
    EXPECT_TRUE(p.z == 0 || p.z == 3);
    return (p.x == 6 ? 1 : 0) | (p.y == 2 ? 2 : 0) | (p.z == 3 ? 4 : 0);
  };
  auto add = [&](const SVector3& a, const SVector3& b) {
    int i = corner(a), j = corner(b);
    // Putting the smaller corner first makes an edge drawn from 1 to 5 and one drawn from 5 to 1
    // the same entry, so the search for duplicates finds both.
    if (i > j) std::swap(i, j);
    edges.emplace_back(i, j);
  };
  for (const auto& p : gl.primitives) {
    EXPECT_TRUE(p.ended);
    if (p.kind == CGLCalls::Lines_) {
      EXPECT_EQ(p.points.size() % 2, 0u);
      for (size_t i = 0; i + 1 < p.points.size(); i += 2) add(p.points[i], p.points[i + 1]);
    } else {
      // Any other kind is read as a strip, where each point joins the one before it. A closed ring
      // therefore has to repeat its first point at the end to count with all four edges.
      for (size_t i = 0; i + 1 < p.points.size(); ++i) add(p.points[i], p.points[i + 1]);
    }
  }
  // std::unique compares neighbours only, so equal edges must be brought together by sorting
  // first.
  std::sort(edges.begin(), edges.end());
  EXPECT_EQ(std::unique(edges.begin(), edges.end()), edges.end()) << "an edge drawn twice";
  ASSERT_EQ(edges.size(), 12u);
  for (const auto& [i, j] : edges) {
    // Corners joined by a true edge differ in one bit: 1 and 5 give 4, an edge along z, while a
    // diagonal such as 0 and 3 gives 3. A box has 8 * 3 / 2 = 12 such pairs, so twelve different
    // ones are the full set.
    const int diff = i ^ j;
    EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4) << i << "-" << j;
  }
}

TEST(Random, ResultsStayInTheirRanges) {
  // A fixed seed gives the same sequence on every run with the same C library, so a failure can be
  // repeated.
  std::srand(12345);
  float low = 1.0f;
  float high = 0.0f;
  for (int i = 0; i < 20000; ++i) {
    const float r = Random01();
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, 1.0f);
    low = std::fmin(low, r);
    high = std::fmax(high, r);
    const float s = RandomSigned();
    ASSERT_GE(s, -1.0f);
    ASSERT_LE(s, 1.0f);
    const float around = RandomAround(10.0f, 2.0f);
    ASSERT_GE(around, 8.0f);
    ASSERT_LE(around, 12.0f);
    const float between = RandomBetween(-3.0f, 5.0f);
    ASSERT_GE(between, -3.0f);
    ASSERT_LE(between, 5.0f);
    // The bounds may come in either order, and the result still lies between them.
    const float reversed = RandomBetween(5.0f, -3.0f);
    ASSERT_GE(reversed, -3.0f);
    ASSERT_LE(reversed, 5.0f);
  }
  // The numbers cover the whole range, not a corner of it.
  EXPECT_LT(low, 0.01f);
  EXPECT_GT(high, 0.99f);
}

}  // namespace

// Vectors, matrices, planes, bounding boxes, the view frustum and the random
// numbers of the engine.
#include "engine/render/Math.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "engine/render/GLCalls.h"

namespace {

// Supplies the geometry behind cameras and culling. Matrices are built row by row for column
// vectors, with the translation in elements 3, 7 and 11; OpenGL's layout is the transpose, which
// callers make explicitly. A bounding box keeps its local corners and derives a world box, centre
// and radius from them, and CFrustum tests that centre and radius against six planes taken from
// the camera's matrices. Lengths too small to divide by leave a vector or plane unchanged. The
// random helpers all draw on std::rand through Random01.
constexpr float kTinyLength = 0.00001f;
// Opposite starting values for min and max, so that the first point replaces both; this holds for
// coordinates between -100000 and 100000.
constexpr float kBoxStart = 100000.0f;

}  // namespace

// ---------------------------------------------------------------- SVector3

float SVector3::Length() const {
  return std::sqrt(x * x + y * y + z * z);
}

void SVector3::AddInPlace(const SVector3& b) {
  x += b.x;
  y += b.y;
  z += b.z;
}

void SVector3::ScaleInPlace(float s) {
  x *= s;
  y *= s;
  z *= s;
}

void SVector3::DivideInPlace(float s) {
  ScaleInPlace(1.0f / s);
}

void SVector3::SetLength(float length) {
  // The vector is divided by current length over wanted length: from 5 to 10 the ratio is 0.5,
  // which doubles it. A zero vector gives ratio 0 and stays zero, while a wanted length of 0 gives
  // an infinite ratio, which scales a nonzero vector to zero.
  const float ratio = Length() / length;
  // Written so that a ratio that is not a number (a zero vector brought to
  // length 0) also leaves the vector as it is.
  if (!(std::fabs(ratio) >= kTinyLength)) return;
  DivideInPlace(ratio);
}

SVector3 SVector3::Normalised() const {
  SVector3 copy = *this;
  copy.Normalise();
  return copy;
}

// ---------------------------------------------------------------- SMatrix4

SMatrix4 SMatrix4::Zero() {
  return SMatrix4{};
}

SMatrix4 SMatrix4::Identity() {
  SMatrix4 r;
  r.SetIdentity();
  return r;
}

void SMatrix4::SetIdentity() {
  for (float& e : m) e = 0.0f;
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

SMatrix4 SMatrix4::Translation(const SVector3& v) {
  SMatrix4 r = Identity();
  r.m[3] = v.x;
  r.m[7] = v.y;
  r.m[11] = v.z;
  return r;
}

// The angle is in radians, and a positive one turns +y towards +z. RotationY likewise turns +z
// towards +x, and RotationZ +x towards +y.
SMatrix4 SMatrix4::RotationX(float angle) {
  SMatrix4 r = Identity();
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  r.m[5] = c;
  r.m[6] = -s;
  r.m[9] = s;
  r.m[10] = c;
  return r;
}

SMatrix4 SMatrix4::RotationY(float angle) {
  SMatrix4 r = Identity();
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  r.m[0] = c;
  r.m[2] = s;
  r.m[8] = -s;
  r.m[10] = c;
  return r;
}

SMatrix4 SMatrix4::RotationZ(float angle) {
  SMatrix4 r = Identity();
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  r.m[0] = c;
  r.m[1] = -s;
  r.m[4] = s;
  r.m[5] = c;
  return r;
}

// Looks along -z: the last row makes w equal to -z, so after the division by w the near plane
// lands on -1 and the far plane on 1. Each pair of bounds must differ, or a division by zero
// results.
SMatrix4 SMatrix4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
  SMatrix4 r;
  r.m[0] = 2.0f * zNear / (right - left);
  r.m[2] = (right + left) / (right - left);
  r.m[5] = 2.0f * zNear / (top - bottom);
  r.m[6] = (top + bottom) / (top - bottom);
  r.m[10] = -(zFar + zNear) / (zFar - zNear);
  r.m[11] = -2.0f * zFar * zNear / (zFar - zNear);
  r.m[14] = -1.0f;
  return r;
}

// Row by column product a x b: applied to a point, b acts first and then a. The sum goes into a
// separate matrix, so Apply can pass its own matrix as a.
SMatrix4 SMatrix4::Concatenate(const SMatrix4& a, const SMatrix4& b) {
  SMatrix4 c;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[4 * i + k] * b.m[4 * k + j];
      c.m[4 * i + j] = sum;
    }
  }
  return c;
}

void SMatrix4::Transpose() {
  for (int r = 0; r < 4; ++r) {
    // Starts right of the diagonal so that each pair is swapped once; starting at 0 would swap the
    // pairs back.
    for (int c = r + 1; c < 4; ++c) {
      const float t = m[4 * r + c];
      m[4 * r + c] = m[4 * c + r];
      m[4 * c + r] = t;
    }
  }
}

SMatrix4 SMatrix4::Transposed() const {
  SMatrix4 r = *this;
  r.Transpose();
  return r;
}

void SMatrix4::Apply(const SMatrix4& n) {
  *this = Concatenate(*this, n);
}

SVector3 SMatrix4::TransformPoint(const SVector3& p) const {
  // Takes w as 1 and ignores the bottom row, so it suits rotations, translations and scales in the
  // untransposed layout, not a projection.
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// ---------------------------------------------------------------- SPlane

SPlane SPlane::FromValues(float a, float b, float c, float d) {
  SPlane p;
  p.normal = SVector3(a, b, c);
  p.d = d;
  p.Normalise();
  return p;
}

void SPlane::Normalise() {
  const float length = normal.Length();
  if (!(std::fabs(length) >= kTinyLength)) return;
  // d is scaled along with the normal, so the plane itself stays put: (0, 0, 2) with d 4 becomes
  // (0, 0, 1) with d 2.
  const float inverse = 1.0f / length;
  normal.ScaleInPlace(inverse);
  d *= inverse;
}

// ---------------------------------------------------------------- SBoundingBox

void SBoundingBox::FreshBuild() {
  // Makes the world box equal to the local one, dropping any earlier transform and base. For
  // corners (0, 0, 0) and (2, 4, 4) the half extent and centre are (1, 2, 2) and the radius is 3.
  transform.SetIdentity();
  base.SetIdentity();
  worldMin = min;
  worldMax = max;
  halfExtent = max.Subtract(min).Scale(0.5f);
  centre = worldMin.Add(halfExtent);
  radius = halfExtent.Length();
}

void SBoundingBox::BuildFromPoints(int count, const SVector3* points) {
  min = SVector3(kBoxStart);
  max = SVector3(-kBoxStart);
  if (points) {
    for (int i = 0; i < count; ++i) {
      const SVector3& p = points[i];
      // Separate tests without else, because the first point has to set both min and max. With no
      // points at all min stays above max.
      if (p.x < min.x) min.x = p.x;
      if (p.y < min.y) min.y = p.y;
      if (p.z < min.z) min.z = p.z;
      if (p.x > max.x) max.x = p.x;
      if (p.y > max.y) max.y = p.y;
      if (p.z > max.z) max.z = p.z;
    }
  }
  FreshBuild();
}

void SBoundingBox::SetMinMax(const SVector3& newMin, const SVector3& newMax) {
  min = newMin;
  max = newMax;
  FreshBuild();
}

void SBoundingBox::SetTransform(const SMatrix4& matrix) {
  // BuildFromPoints overwrites min, max, base and transform, so the first three are saved here and
  // put back below. Starting from the local corners each time keeps the world box from growing
  // call by call: a box of -1 to 1 turned 45 degrees about z reaches 1.414 in x and y, and returns
  // to 1 with the identity.
  const SVector3 localMin = min;
  const SVector3 localMax = max;
  const SMatrix4 keptBase = base;
  const SVector3 corners[8] = {
      matrix.TransformPoint({min.x, min.y, min.z}), matrix.TransformPoint({max.x, min.y, min.z}),
      matrix.TransformPoint({max.x, max.y, min.z}), matrix.TransformPoint({max.x, min.y, max.z}),
      matrix.TransformPoint({max.x, max.y, max.z}), matrix.TransformPoint({min.x, max.y, min.z}),
      matrix.TransformPoint({min.x, max.y, max.z}), matrix.TransformPoint({min.x, min.y, max.z}),
  };
  BuildFromPoints(8, corners);
  min = localMin;
  max = localMax;
  transform = matrix;
  base = keptBase;
}

void SBoundingBox::DrawEdges(CGLCalls& gl) const {
  const SVector3& a = worldMin;
  const SVector3& b = worldMax;
  // The fifth point repeats the first to close the strip; the first four of both faces pair up
  // below as the upright edges.
  const SVector3 bottom[5] = {
      {a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}, {a.x, a.y, a.z}};
  const SVector3 top[5] = {
      {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}};
  for (const SVector3* face : {bottom, top}) {
    gl.Begin(CGLCalls::LineStrip_);
    for (int i = 0; i < 5; ++i) gl.Vertex(face[i]);
    gl.End();
  }
  gl.Begin(CGLCalls::Lines_);
  for (int i = 0; i < 4; ++i) {
    gl.Vertex(bottom[i]);
    gl.Vertex(top[i]);
  }
  gl.End();
}

// ---------------------------------------------------------------- CFrustum

void CFrustum::Build(const SMatrix4& projection, const SMatrix4& view) {
  // Both in OpenGL's layout, so this is projection x view in OpenGL's terms.
  const SMatrix4 clip = SMatrix4::Concatenate(view, projection);
  const float* c = clip.m;
  // The product of two transposed matrices is the transpose of projection x view, so the rows of
  // that matrix are read here as columns.
  const float r0[4] = {c[0], c[4], c[8], c[12]};
  const float r1[4] = {c[1], c[5], c[9], c[13]};
  const float r2[4] = {c[2], c[6], c[10], c[14]};
  const float r3[4] = {c[3], c[7], c[11], c[15]};
  const float* rows[3] = {r0, r1, r2};
  // Right and left, bottom and top, far and near.
  const float signs[kPlaneCount] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
  const int axes[kPlaneCount] = {0, 0, 1, 1, 2, 2};
  for (int i = 0; i < kPlaneCount; ++i) {
    const float* r = rows[axes[i]];
    const float s = signs[i];
    // A point is inside when -w <= x <= w, and likewise for y and z, so w plus or minus each row
    // gives a plane whose normal points inwards. FromValues scales it to unit length, which
    // ContainsSphere needs to compare distances with a radius.
    m_planes[i] = SPlane::FromValues(r3[0] + s * r[0], r3[1] + s * r[1], r3[2] + s * r[2], r3[3] + s * r[3]);
  }
}

bool CFrustum::ContainsSphere(const SBoundingBox& box) const {
  const SVector3& centre = box.GetCentre();
  const float radius = box.GetRadius();
  for (const SPlane& plane : m_planes) {
    // Rejects a sphere only when it lies wholly behind one plane or just touches it from outside:
    // with radius 2, distance -2 fails and -1.5 passes. Near a corner of the frustum, a sphere
    // outside it can still pass.
    if (-radius >= plane.Distance(centre)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- random numbers

float Random01() {
  // The scale 1/32767 is made for a generator of 15 bits; a larger generator
  // (glibc's goes up to 2^31 - 1) is brought into 0 ... 32767 first so that
  // the result stays within 0 ... 1.
  long long r = std::rand();
  // The product can reach about 7e13, hence the long long. With a RAND_MAX of 2^31 - 1, a draw of
  // 1073741823 becomes 16383 and the result is just under 0.5.
  if (RAND_MAX > 32767) r = r * 32767 / RAND_MAX;
  return static_cast<float>(r) * 3.0518509e-05f;
}

float RandomSigned() {
  return 2.0f * Random01() - 1.0f;
}

float RandomAround(float a, float b) {
  // Spreads b to both sides: a = 10 and b = 3 give 7 to 13.
  return a + RandomSigned() * b;
}

float RandomBetween(float a, float b) {
  return a + Random01() * (b - a);
}

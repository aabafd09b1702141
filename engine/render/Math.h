#pragma once
// The engine's small geometry library: vectors, matrices, planes, bounding
// boxes and the view frustum, all plain 32-bit float value types that never
// allocate, and the engine's random numbers on the C library's generator.
//
// SMatrix4 stores rows one after another, element (row r, column c) being
// m[4r + c], and treats points as column vectors (p' = M p), so a translation
// sits in m[3], m[7] and m[11]. OpenGL expects the transposed layout.
#include <cstdint>

class CGLCalls;

struct SVector2 {
  float x = 0.0f;
  float y = 0.0f;

  SVector2() = default;
  SVector2(float x_, float y_) : x(x_), y(y_) {}
};

struct SVector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  SVector3() = default;
  SVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  explicit SVector3(float all) : x(all), y(all), z(all) {}

  float Length() const;
  float Dot(const SVector3& b) const { return x * b.x + y * b.y + z * b.z; }
  SVector3 Cross(const SVector3& b) const {
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
  }
  SVector3 Add(const SVector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
  SVector3 Subtract(const SVector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
  SVector3 Scale(float s) const { return {x * s, y * s, z * s}; }
  // Multiplies by 1 / s.
  SVector3 Divide(float s) const { return Scale(1.0f / s); }
  SVector3 Negate() const { return {-x, -y, -z}; }
  void AddInPlace(const SVector3& b);
  void ScaleInPlace(float s);
  void DivideInPlace(float s);
  // Brings the vector to the length L; a vector whose length / L is smaller
  // than 0.00001 (or not a number) stays unchanged.
  void SetLength(float length);
  void Normalise() { SetLength(1.0f); }
  SVector3 Normalised() const;

  SVector3 operator+(const SVector3& b) const { return Add(b); }
  SVector3 operator-(const SVector3& b) const { return Subtract(b); }
  SVector3 operator-() const { return Negate(); }
  SVector3 operator*(float s) const { return Scale(s); }
  SVector3& operator+=(const SVector3& b) {
    AddInPlace(b);
    return *this;
  }
};

// An RGBA colour; Data() hands its own storage to OpenGL (glColor4fv).
struct SVector4 {
  float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};

  SVector4() = default;
  SVector4(float a, float b, float c, float d) : v{a, b, c, d} {}

  float* Data() { return v; }
  const float* Data() const { return v; }
  float& operator[](int i) { return v[i]; }
  float operator[](int i) const { return v[i]; }
};

struct SMatrix4 {
  float m[16] = {0.0f};

  static SMatrix4 Zero();
  static SMatrix4 Identity();
  static SMatrix4 Translation(const SVector3& v);
  static SMatrix4 RotationX(float angle);
  static SMatrix4 RotationY(float angle);
  static SMatrix4 RotationZ(float angle);
  // The perspective matrix that glFrustum multiplies in, in this layout.
  static SMatrix4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
  // The product A B: C[4i + j] = sum over k of A[4i + k] B[4k + j].
  static SMatrix4 Concatenate(const SMatrix4& a, const SMatrix4& b);

  // In place.
  void SetIdentity();
  void Transpose();
  // M = M N, and its forms with a translation and rotations.
  void Apply(const SMatrix4& n);
  void ApplyTranslation(const SVector3& v) { Apply(Translation(v)); }
  void ApplyRotationX(float angle) { Apply(RotationX(angle)); }
  void ApplyRotationZ(float angle) { Apply(RotationZ(angle)); }

  SVector3 TransformPoint(const SVector3& p) const;
  SMatrix4 Transposed() const;

  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }
};

// The plane normal . p + d = 0.
struct SPlane {
  SVector3 normal;
  float d = 0.0f;

  // The four values, then Normalise.
  static SPlane FromValues(float a, float b, float c, float d);
  // Divides all four values by the normal's length, unless it is shorter than
  // 0.00001 (then nothing changes).
  void Normalise();
  float Distance(const SVector3& p) const { return normal.Dot(p) + d; }
};

// An axis-aligned box that can follow a transform: the local corners stay, the
// world fields are the axis-aligned box around the transformed corners.
struct SBoundingBox {
  SVector3 min;
  SVector3 max;
  SMatrix4 transform = SMatrix4::Identity();
  SMatrix4 base = SMatrix4::Identity();
  SVector3 worldMin;
  SVector3 worldMax;
  SVector3 centre;
  SVector3 halfExtent;
  float radius = 0.0f;

  // Folds the points into a box; with no points the box keeps the starting
  // corners (100000 and -100000, min above max).
  void BuildFromPoints(int count, const SVector3* points);
  void SetMinMax(const SVector3& newMin, const SVector3& newMax);
  void SetTransform(const SMatrix4& matrix);

  const SVector3& GetWorldMin() const { return worldMin; }
  const SVector3& GetWorldMax() const { return worldMax; }
  const SVector3& GetCentre() const { return centre; }
  const SVector3& GetHalfExtent() const { return halfExtent; }
  float GetRadius() const { return radius; }

  // The 12 edges of the world box: two line strips around the bottom and the
  // top faces and four lines between them.
  void DrawEdges(CGLCalls& gl) const;

 private:
  void FreshBuild();
};

// The six planes of the view: right, left, bottom, top, far, near, each with
// its normal pointing inside.
class CFrustum {
 public:
  static constexpr int kPlaneCount = 6;

  // projection and view both in OpenGL's layout.
  void Build(const SMatrix4& projection, const SMatrix4& view);
  // The box's bounding sphere is inside or crosses every plane; a sphere that
  // just touches a plane from outside counts as outside.
  bool ContainsSphere(const SBoundingBox& box) const;
  const SPlane& GetPlane(int i) const { return m_planes[i]; }

 private:
  SPlane m_planes[kPlaneCount];
};

// Random numbers on the C library's rand (seeded by the engine at start-up).
float Random01();                       // 0 ... 1
float RandomSigned();                   // -1 ... 1
float RandomAround(float a, float b);   // a - b ... a + b
float RandomBetween(float a, float b);  // a ... b

// The room: walls, floor and ceiling, the fireplace with its recess, surround,
// mantel and hearth, the window, the ceiling beams, the rug and the clock's
// dial and bezel. Every surface gets a picture of its own with the room's
// light baked in.
#include <algorithm>
#include <cmath>
#include <string>

#include "content/generator/Bake.h"
#include "content/generator/Content.h"
#include "content/generator/Layout.h"
#include "content/generator/Materials.h"
#include "content/generator/Mesh.h"
#include "content/generator/Noise.h"
#include "content/generator/Picture.h"

namespace content {

using namespace layout;

namespace {

// Picture sides are powers of two, about `density` pixels a unit.
int PictureSide(float length, float density, int largest) {
  const float wanted = std::clamp(length * density, 32.0f, static_cast<float>(largest));
  int side = 32;
  while (side < largest && static_cast<float>(side) * 1.41f < wanted) side *= 2;
  return side;
}

// The world axis a surface edge runs along, as a coordinate of a point.
float AlongAxis(const SVector3& p, const SVector3& edge) {
  const float ax = std::fabs(edge.x), ay = std::fabs(edge.y), az = std::fabs(edge.z);
  if (ax >= ay && ax >= az) return edge.x > 0 ? p.x : -p.x;
  if (ay >= az) return edge.y > 0 ? p.y : -p.y;
  return edge.z > 0 ? p.z : -p.z;
}

class CRoomBuilder {
 public:
  CRoomBuilder(COutput& output, CMesh& mesh) : m_output(output), m_mesh(mesh) {}

  // A rectangle from a corner and two edges, its front on the side of
  // Cross (u, v), with its own baked picture.
  void Panel(const SVector3& corner, const SVector3& u, const SVector3& v, EMaterial material,
             float density = 6.0f, int largest = 1024) {
    const std::string name = "Room\\surface" + std::to_string(m_count++) + ".jpg";
    const int w = PictureSide(u.Length(), density, largest), h = PictureSide(v.Length(), density, largest);
    const SVector3 normal = u.Cross(v).Normalised();
    CPicture picture(w, h);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const float fs = (static_cast<float>(i) + 0.5f) / static_cast<float>(w);
        const float ft = (static_cast<float>(j) + 0.5f) / static_cast<float>(h);
        const SVector3 p = corner + u * fs + v * ft;
        const SColour albedo = Albedo(material, AlongAxis(p, u), AlongAxis(p, v), p);
        // The engine adds about half its light again as ambient; the
        // picture carries the rest.
        picture.At(i, j) = Modulate(albedo, BakedLight(p + normal * 0.5f, normal)) * 1.5f;
      }
    picture.Save(m_output, name);
    const int material3 = m_mesh.AddMaterial(StillSurface(name));
    // Fine enough that the engine's light, computed at the corners, shows no facets.
    const int nu = std::clamp(static_cast<int>(u.Length() / 12.0f), 1, 32);
    const int nv = std::clamp(static_cast<int>(v.Length() / 12.0f), 1, 32);
    m_mesh.AddPanel(material3, corner, u, v, SVector2(0, 0), SVector2(1, 0), SVector2(0, 1), nu, nv);
  }

  // An axis-aligned box of panels facing out; skip as in CMesh::AddBox.
  void Box(const SVector3& mn, const SVector3& mx, EMaterial material, unsigned skip = 0,
           float density = 6.0f) {
    const SVector3 size = mx - mn;
    const SVector3 X(size.x, 0, 0), Y(0, size.y, 0), Z(0, 0, size.z);
    if (!(skip & 1u)) Panel(SVector3(mn.x, mx.y, mn.z), Y * -1.0f, Z, material, density);
    if (!(skip & 2u)) Panel(SVector3(mx.x, mn.y, mn.z), Y, Z, material, density);
    if (!(skip & 4u)) Panel(mn, X, Z, material, density);
    if (!(skip & 8u)) Panel(SVector3(mx.x, mx.y, mn.z), X * -1.0f, Z, material, density);
    if (!(skip & 16u)) Panel(SVector3(mn.x, mx.y, mn.z), X, Y * -1.0f, material, density);
    if (!(skip & 32u)) Panel(SVector3(mn.x, mn.y, mx.z), X, Y, material, density);
  }

 private:
  COutput& m_output;
  CMesh& m_mesh;
  int m_count = 0;
};

const SVector3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// The back wall facing the room (-Y), from x0 to x1 and z0 to z1.
void BackWall(CRoomBuilder& room, float x0, float x1, float z0, float z1) {
  room.Panel(SVector3(x0, kBack, z0), kX * (x1 - x0), kZ * (z1 - z0), EMaterial::Wall);
}

void AddShell(CRoomBuilder& room) {
  const float depth = kBack - kFront;
  // Floor, in tiles so that the near boards stay sharp.
  const float tiles[] = {kLeft, -20.0f, 95.0f, kRight};
  for (int i = 0; i < 3; ++i)
    room.Panel(SVector3(tiles[i], -120.0f, kFloor), kX * (tiles[i + 1] - tiles[i]), kY * (kBack + 120.0f),
               EMaterial::Floor, 9.0f);
  room.Panel(SVector3(kLeft, kFront, kFloor), kX * (kRight - kLeft), kY * (-120.0f - kFront),
             EMaterial::Floor, 3.0f, 512);
  // Ceiling.
  room.Panel(SVector3(kLeft, kBack, kCeiling), kX * (kRight - kLeft), kY * -depth, EMaterial::Ceiling, 3.0f);
  // Side walls, facing into the room: the left one +X, the right one -X.
  room.Panel(SVector3(kLeft, -160.0f, kFloor), kY * (kBack + 160.0f), kZ * (kCeiling - kFloor),
             EMaterial::Wall);
  room.Panel(SVector3(kLeft, kFront, kFloor), kY * (-160.0f - kFront), kZ * (kCeiling - kFloor),
             EMaterial::Wall, 3.0f, 512);
  room.Panel(SVector3(kRight, kBack, kFloor), kY * (-160.0f - kBack), kZ * (kCeiling - kFloor),
             EMaterial::Wall);
  room.Panel(SVector3(kRight, -160.0f, kFloor), kY * (kFront + 160.0f), kZ * (kCeiling - kFloor),
             EMaterial::Wall, 3.0f, 512);
  // Front wall, behind the camera.
  room.Panel(SVector3(kRight, kFront, kFloor), kX * (kLeft - kRight), kZ * (kCeiling - kFloor),
             EMaterial::Wall, 2.0f, 512);
  // Back wall around the window and the fireplace opening.
  BackWall(room, kLeft, kWindowLeft, kFloor, kCeiling);
  BackWall(room, kWindowLeft, kWindowRight, kFloor, kWindowBottom);
  BackWall(room, kWindowLeft, kWindowRight, kWindowTop, kCeiling);
  BackWall(room, kWindowRight, kOpeningLeft, kFloor, kCeiling);
  BackWall(room, kOpeningLeft, kOpeningRight, kOpeningTop, kCeiling);
  BackWall(room, kOpeningRight, 100.0f, kFloor, kCeiling);
  BackWall(room, 100.0f, kRight, kFloor, kCeiling);
  // Ceiling beams across the room.
  for (float y : {-30.0f, -130.0f, -230.0f})
    room.Box(SVector3(kLeft, y - 6.0f, kCeiling - 11.0f), SVector3(kRight, y + 6.0f, kCeiling),
             EMaterial::Oak, 1u | 2u | 32u, 3.0f);
}

void AddWindow(CRoomBuilder& room) {
  const float y = kBack + kWindowDepth;
  const float w = kWindowRight - kWindowLeft, h = kWindowTop - kWindowBottom;
  // The reveal: sill, head and sides.
  room.Panel(SVector3(kWindowLeft, kBack, kWindowBottom), kX * w, kY * kWindowDepth, EMaterial::Wall);
  room.Panel(SVector3(kWindowLeft, y, kWindowTop), kX * w, kY * -kWindowDepth, EMaterial::Wall);
  room.Panel(SVector3(kWindowLeft, kBack, kWindowBottom), kY * kWindowDepth, kZ * h, EMaterial::Wall);
  room.Panel(SVector3(kWindowRight, y, kWindowBottom), kY * -kWindowDepth, kZ * h, EMaterial::Wall);
}

void AddFireplace(CRoomBuilder& room) {
  const float recessDepth = kRecessBack - kBack;
  const float width = kOpeningRight - kOpeningLeft;
  // Inside the recess: the back, the two sides up into the flue, the low
  // ceiling in front of the flue, the flue's front and its top.
  room.Panel(SVector3(kOpeningLeft, kRecessBack, kHearthTop), kX * width, kZ * (kFlueTop - kHearthTop),
             EMaterial::Brick, 8.0f);
  room.Panel(SVector3(kOpeningLeft, kBack, kHearthTop), kY * recessDepth, kZ * (kFlueTop - kHearthTop),
             EMaterial::Brick, 8.0f);
  room.Panel(SVector3(kOpeningRight, kRecessBack, kHearthTop), kY * -recessDepth,
             kZ * (kFlueTop - kHearthTop), EMaterial::Brick, 8.0f);
  room.Panel(SVector3(kOpeningLeft, kFlueFront, kOpeningTop), kX * width, kY * (kBack - kFlueFront),
             EMaterial::Brick, 8.0f);
  room.Panel(SVector3(kOpeningRight, kFlueFront, kOpeningTop), kX * -width, kZ * (kFlueTop - kOpeningTop),
             EMaterial::Brick, 4.0f);
  room.Panel(SVector3(kOpeningLeft, kRecessBack, kFlueTop), kX * width, kY * (kFlueFront - kRecessBack),
             EMaterial::Brick, 2.0f, 64);
  // The raised hearth.
  room.Box(SVector3(kHearthLeft, kHearthFront, kFloor), SVector3(kHearthRight, kRecessBack, kHearthTop),
           EMaterial::HearthStone, 8u | 16u, 8.0f);
  // The stone surround: two pillars and the lintel, against the wall.
  room.Box(SVector3(kOpeningLeft - kSurroundWidth, kSurroundFront, kHearthTop),
           SVector3(kOpeningLeft, kBack, kSurroundTop), EMaterial::Stone, 8u | 16u | 32u, 8.0f);
  room.Box(SVector3(kOpeningRight, kSurroundFront, kHearthTop),
           SVector3(kOpeningRight + kSurroundWidth, kBack, kSurroundTop), EMaterial::Stone, 8u | 16u | 32u,
           8.0f);
  room.Box(SVector3(kOpeningLeft, kSurroundFront, kOpeningTop), SVector3(kOpeningRight, kBack, kSurroundTop),
           EMaterial::Stone, 1u | 2u | 8u | 32u, 8.0f);
  // The oak mantel shelf.
  room.Box(SVector3(kOpeningLeft - kSurroundWidth - 4.0f, kMantelFront, kSurroundTop),
           SVector3(kOpeningRight + kSurroundWidth + 4.0f, kBack, kMantelTop), EMaterial::Oak, 8u, 10.0f);
}

void AddRug(CRoomBuilder& room) {
  room.Panel(SVector3(kRugLeft, kRugNear, kFloor + 0.25f), kX * (kRugRight - kRugLeft),
             kY * (kRugFar - kRugNear), EMaterial::Rug, 10.0f);
}

// The clock's dial, a disc facing the room, and its oak bezel.
void AddClockFace(COutput& output, CMesh& mesh) {
  const int size = 512;
  CPicture dial(size, size);
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      // Dial coordinates: x to the right, y up, radius 1 at the dial's edge.
      const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float y = (static_cast<float>(j) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float r = std::sqrt(x * x + y * y);
      const float angle = std::atan2(x, y);  // 0 at twelve, clockwise
      SColour c = Rgb(226, 210, 172) * (0.92f + 0.1f * Fbm2(x * 6.0f, y * 6.0f, 81U, 4));
      c = c * (1.0f - 0.25f * SmoothStep(0.6f, 1.0f, r));  // aged towards the rim
      const float turn = angle / 6.2831853f * 60.0f;
      const float nearest = std::round(turn);
      const float along = std::fabs(turn - nearest) * 6.2831853f / 60.0f * r;  // distance in dial units
      const bool hour = static_cast<int>(std::lround(nearest + 60.0f)) % 5 == 0;
      const float inner = hour ? 0.72f : 0.82f, half = hour ? 0.028f : 0.008f;
      const float ring = SmoothStep(inner - 0.01f, inner + 0.01f, r) * (1.0f - SmoothStep(0.9f, 0.92f, r));
      const float mark = ring * (1.0f - SmoothStep(half, half + 0.008f, along));
      const float circle = 1.0f - SmoothStep(0.004f, 0.01f, std::fabs(r - 0.92f));
      c = Mix(c, Rgb(30, 24, 20), std::max(mark, circle));
      // The dial is lit only by the room's dim fill; a touch of firelight from below.
      const float light = 0.78f + 0.1f * (1.0f - y) * 0.5f;
      dial.At(i, j) = Modulate(c, SColour{light * 1.05f, light * 0.92f, light * 0.8f, 1.0f});
    }
  dial.Save(output, "Room\\clockface.jpg");
  const int dialMaterial = mesh.AddMaterial(StillSurface("Room\\clockface.jpg"));
  const int segments = 48;
  const SVector3 centre(kClockPivot.x, kDialY, kClockPivot.z);
  const uint32_t middle = mesh.AddPosition(centre);
  const uint32_t middleUv = mesh.AddTexCoord(0.5f, 0.5f);
  std::vector<uint32_t> rim, rimUv;
  for (int k = 0; k < segments; ++k) {
    const float a = static_cast<float>(k) * 6.2831853f / static_cast<float>(segments);
    rim.push_back(mesh.AddPosition(centre + SVector3(std::sin(a), 0, std::cos(a)) * kDialRadius));
    rimUv.push_back(mesh.AddTexCoord(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)));
  }
  for (int k = 0; k < segments; ++k) {
    const size_t a = static_cast<size_t>(k), b = static_cast<size_t>((k + 1) % segments);
    // Seen from -Y, going from angle a to b is clockwise; the front is -Y
    // when the corners run middle, b, a.
    mesh.AddTriangle(dialMaterial, {middle, rim[b], rim[a]}, {middleUv, rimUv[b], rimUv[a]});
  }

  // The bezel: its front ring, the inner lip down to the dial and the outer side.
  CPicture oak(256, 256);
  for (int j = 0; j < 256; ++j)
    for (int i = 0; i < 256; ++i) {
      const float s = static_cast<float>(i) / 256.0f * 80.0f, t = static_cast<float>(j) / 256.0f * 8.0f;
      oak.At(i, j) = Albedo(EMaterial::Oak, s, t, SVector3()) * 0.95f;
    }
  oak.Save(output, "Room\\bezel.jpg");
  const int bezel = mesh.AddMaterial(StillSurface("Room\\bezel.jpg", true));
  for (int k = 0; k < segments; ++k) {
    const float a0 = static_cast<float>(k) * 6.2831853f / static_cast<float>(segments);
    const float a1 = static_cast<float>(k + 1) * 6.2831853f / static_cast<float>(segments);
    const SVector3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    const float u0 = static_cast<float>(k) / static_cast<float>(segments) * 4.0f;
    const float u1 = static_cast<float>(k + 1) / static_cast<float>(segments) * 4.0f;
    const SVector3 front(centre.x, kBezelFrontY, centre.z), dialPlane(centre.x, kDialY, centre.z),
        wall(centre.x, kBack, centre.z);
    // Each quad runs from a1 back to a0 so that its front faces the room
    // (a growing angle is clockwise as seen from there).
    const SVector3 ring[4] = {front + d1 * kBezelRadius, front + d0 * kBezelRadius, front + d0 * kDialRadius,
                              front + d1 * kDialRadius};
    const SVector2 ringUv[4] = {SVector2(u1, 0.0f), SVector2(u0, 0.0f), SVector2(u0, 0.3f),
                                SVector2(u1, 0.3f)};
    mesh.AddQuad(bezel, ring, ringUv);
    // The inner lip faces the axis, the outer side away from it.
    const SVector3 lip[4] = {front + d1 * kDialRadius, front + d0 * kDialRadius, dialPlane + d0 * kDialRadius,
                             dialPlane + d1 * kDialRadius};
    const SVector2 lipUv[4] = {SVector2(u1, 0.3f), SVector2(u0, 0.3f), SVector2(u0, 0.4f),
                               SVector2(u1, 0.4f)};
    mesh.AddQuad(bezel, lip, lipUv);
    const SVector3 side[4] = {wall + d1 * kBezelRadius, wall + d0 * kBezelRadius, front + d0 * kBezelRadius,
                              front + d1 * kBezelRadius};
    const SVector2 sideUv[4] = {SVector2(u1, 0.5f), SVector2(u0, 0.5f), SVector2(u0, 0.8f),
                                SVector2(u1, 0.8f)};
    mesh.AddQuad(bezel, side, sideUv);
  }
}

}  // namespace

void MakeRoom(COutput& output) {
  CMesh mesh;
  CRoomBuilder room(output, mesh);
  AddShell(room);
  AddWindow(room);
  AddFireplace(room);
  AddRug(room);
  AddClockFace(output, mesh);
  MakeWindowPane(output, mesh);
  MakeProps(output, mesh);
  mesh.Write(output, "room.mlf");
}

}  // namespace content

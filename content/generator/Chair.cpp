// The rocking chair by the fire, and the soft shadows the fire casts from it.
// The chair is built in its own space (front towards +Y, standing on z = 0)
// and its frames rock it on the rockers' arc: each frame turns it about the
// arc's centre and rolls it along the floor by the arc length, so the rockers
// stay on the floor. Frames 0, +a, 0, -a played in a loop rock it forth and
// back without a jump.
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/generator/Bake.h"
#include "content/generator/Content.h"
#include "content/generator/Layout.h"
#include "content/generator/Noise.h"
#include "content/generator/Picture.h"

namespace content {

using namespace layout;

namespace {

constexpr float kRockerRadius = 70.0f;
constexpr float kRockAngle = 0.07f;
constexpr int kFrames = 4;

void BuildChair(CMesh& mesh, int wood, int cushion) {
  const SVector3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  const float s = 1.0f / 24.0f;
  auto rockerZ = [](float y) { return kRockerRadius - std::sqrt(kRockerRadius * kRockerRadius - y * y); };
  for (float x : {-10.5f, 10.5f}) {
    // The rocker: an arc of beams from the back to the front.
    const int segments = 8;
    for (int k = 0; k < segments; ++k) {
      const float y0 = -24.0f + 44.0f * static_cast<float>(k) / segments;
      const float y1 = -24.0f + 44.0f * static_cast<float>(k + 1) / segments;
      mesh.AddBeam(wood, SVector3(x, y0, rockerZ(y0) + 1.0f), SVector3(x, y1, rockerZ(y1) + 1.0f), X, 1.4f,
                   2.0f, s);
    }
    // Front leg up to the arm, back post leaning back to the top rail.
    mesh.AddBeam(wood, SVector3(x, 8.0f, rockerZ(8.0f) + 1.5f), SVector3(x, 8.5f, 33.0f), X, 1.8f, 1.8f, s);
    mesh.AddBeam(wood, SVector3(x * 0.95f, -9.0f, rockerZ(-9.0f) + 1.5f), SVector3(x * 0.9f, -16.0f, 62.0f),
                 X, 1.9f, 1.9f, s);
    // The arm rest from the front leg to the back post.
    mesh.AddBeam(wood, SVector3(x * 1.02f, 11.0f, 33.5f), SVector3(x * 0.96f, -12.5f, 35.0f), Z, 2.6f, 1.3f,
                 s);
    // Stretcher between the legs.
    mesh.AddBeam(wood, SVector3(x * 0.97f, 8.0f, 8.0f), SVector3(x * 0.97f, -10.0f, 8.0f), X, 1.1f, 1.1f, s);
  }
  // Seat frame and cushion.
  mesh.AddFrameBox(wood, SVector3(-11.0f, -10.5f, 17.5f), X * 22.0f, Y * 20.5f, Z * 2.2f, s);
  mesh.AddFrameBox(cushion, SVector3(-10.0f, -9.5f, 19.7f), X * 20.0f, Y * 19.0f, Z * 2.8f, 1.0f / 20.0f);
  // Back rails, leaning with the posts.
  auto postAt = [](float z) { return -9.0f - 7.0f * (z - 3.0f) / 59.0f; };
  mesh.AddBeam(wood, SVector3(-10.0f, postAt(58.0f), 58.0f), SVector3(10.0f, postAt(58.0f), 58.0f), Z, 4.5f,
               1.4f, s);
  mesh.AddBeam(wood, SVector3(-10.0f, postAt(27.0f), 27.0f), SVector3(10.0f, postAt(27.0f), 27.0f), Z, 2.2f,
               1.2f, s);
  // Spindles of the back.
  for (int k = 0; k < 5; ++k) {
    const float x = -7.0f + 3.5f * static_cast<float>(k);
    mesh.AddBeam(wood, SVector3(x, postAt(28.0f), 28.0f), SVector3(x, postAt(56.0f), 56.0f), X, 1.0f, 0.9f,
                 s);
  }
  // A cushion against the back.
  mesh.AddBeam(cushion, SVector3(0.0f, postAt(24.0f) + 2.0f, 24.0f),
               SVector3(0.0f, postAt(46.0f) + 2.0f, 46.0f), X, 18.0f, 3.0f, 1.0f / 20.0f);
}

// Chair space to the room: turned to face the fire, then put in its place.
SVector3 ToRoom(const SVector3& p) {
  const float c = std::cos(kChairTurn), s = std::sin(kChairTurn);
  return SVector3(c * p.x - s * p.y, s * p.x + c * p.y, p.z) + kChairPlace;
}

// The chair rocked by angle a (positive leans it back), rolled along the floor.
SVector3 Rocked(const SVector3& p, float a) {
  const float c = std::cos(a), s = std::sin(a);
  const float y = p.y, z = p.z - kRockerRadius;
  return SVector3(p.x, c * y - s * z - kRockerRadius * a, s * y + c * z + kRockerRadius);
}

// How the fire lights the chair's faces: those turned to it, those across
// it and those turned away, each with pictures of their own.
constexpr int kShades = 3;
constexpr float kShadeLight[kShades] = {1.5f, 0.95f, 0.5f};
const char* const kWoodNames[kShades] = {"Chair\\wood_lit.jpg", "Chair\\wood.jpg", "Chair\\wood_shade.jpg"};
const char* const kWoolNames[kShades] = {"Chair\\wool_lit.jpg", "Chair\\wool.jpg", "Chair\\wool_shade.jpg"};

int ShadeOf(const SVector3& centre, const SVector3& normal) {
  const SVector3 flames(kFireCentre.x, kFireCentre.y, kFireCentre.z + 15.0f);
  const float facing = normal.Dot((flames - centre).Normalised());
  return facing > 0.3f ? 0 : facing > -0.25f ? 1 : 2;
}

void MakeChairPictures(COutput& output) {
  const SColour base = LightAt(kChairPlace + SVector3(0, 0, 30.0f));
  CPicture wood(512, 512);
  CPicture wool(256, 256);
  for (int shade = 0; shade < kShades; ++shade) {
    // Turned to the fire the light is warmer as well as stronger.
    const float k = kShadeLight[shade];
    const SColour light{base.r * k, base.g * k * (shade == 0 ? 0.92f : 1.0f),
                        base.b * k * (shade == 0 ? 0.8f : 1.0f), 1.0f};
    for (int j = 0; j < 512; ++j)
      for (int i = 0; i < 512; ++i) {
        const float u = static_cast<float>(i) / 512.0f, v = static_cast<float>(j) / 512.0f;
        // Grain along v (the beams' length), periodic for a repeating texture.
        const float streak = Fbm2(u * 8.0f, v * 2.0f, 111U, 4, 8, 2);
        const float rings = 0.5f + 0.5f * std::sin((u * 6.0f + streak * 3.0f) * 6.2831853f);
        const float g = 0.72f + 0.2f * rings + 0.3f * (streak - 0.5f);
        wood.At(i, j) = Modulate(Rgb(118, 60, 30), light) * g;
      }
    wood.Save(output, kWoodNames[shade]);
    for (int j = 0; j < 256; ++j)
      for (int i = 0; i < 256; ++i) {
        // A woollen tartan: crossing bands over a fine twill.
        const float u = static_cast<float>(i) / 256.0f, v = static_cast<float>(j) / 256.0f;
        auto band = [](float t) {
          const float f = std::fmod(t * 4.0f, 1.0f);
          return (f < 0.18f ? 1.0f : 0.0f) + (f > 0.5f && f < 0.56f ? 0.6f : 0.0f);
        };
        const float twill = 0.85f + 0.15f * ((((i + j) / 2) % 4) < 2 ? 1.0f : 0.0f);
        SColour c = Rgb(120, 36, 28);
        c = Mix(c, Rgb(170, 120, 50), 0.5f * band(u));
        c = Mix(c, Rgb(40, 30, 26), 0.5f * band(v));
        c = c * twill * (0.9f + 0.2f * Fbm2(u * 16.0f, v * 16.0f, 112U, 3, 16, 16));
        wool.At(i, j) = Modulate(c, light);
      }
    wool.Save(output, kWoolNames[shade]);
  }
}

struct STriangle {
  SVector3 p[3];
};

// Where a point of the chair falls on the floor seen from the fire, its
// height capped below the light's so that the shadow stays on the floor.
SVector3 OnFloor(const SVector3& p, const SVector3& light) {
  const float lightHeight = light.z - kFloor;
  const float h = std::min(p.z - kFloor, lightHeight * 0.72f);
  const float t = lightHeight / (lightHeight - h);
  const SVector3 base(p.x, p.y, kFloor);
  const SVector3 foot(light.x, light.y, kFloor);
  return foot + (base - foot) * t;
}

}  // namespace

void MakeChair(COutput& output) {
  MakeChairPictures(output);
  CMesh mesh;
  int wood[kShades], wool[kShades];
  for (int shade = 0; shade < kShades; ++shade) {
    wood[shade] = mesh.AddMaterial(StillSurface(kWoodNames[shade], true));
    wool[shade] = mesh.AddMaterial(StillSurface(kWoolNames[shade], true));
  }
  BuildChair(mesh, wood[1], wool[1]);
  const std::vector<SVector3> local = mesh.Positions();
  const float angles[kFrames] = {0.0f, kRockAngle, 0.0f, -kRockAngle};
  std::vector<std::vector<SVector3>> frames;
  for (int f = 0; f < kFrames; ++f) {
    std::vector<SVector3> frame;
    for (const SVector3& p : local) frame.push_back(ToRoom(Rocked(p, angles[f])));
    if (f == 0)
      mesh.Positions() = frame;
    else
      frames.push_back(frame);
  }
  // Each face takes the pictures of its light as it stands in the room.
  mesh.Regroup(wood[1], [&](const SVector3& c, const SVector3& n) { return wood[ShadeOf(c, n)]; });
  mesh.Regroup(wool[1], [&](const SVector3& c, const SVector3& n) { return wool[ShadeOf(c, n)]; });
  mesh.Write(output, "chair.mlf", frames, 0.3f);
}

void MakeShadows(COutput& output) {
  // The chair's triangles as they stand, in the room.
  CMesh chair;
  const int wood = chair.AddMaterial(StillSurface("x"));
  BuildChair(chair, wood, wood);
  std::vector<SVector3> points;
  for (const SVector3& p : chair.Positions()) points.push_back(ToRoom(p));
  // Every box of the chair has 12 triangles over 24 corners, in order.
  std::vector<STriangle> triangles;
  for (size_t i = 0; i + 4 <= points.size(); i += 4) {
    triangles.push_back({{points[i], points[i + 1], points[i + 3]}});
    triangles.push_back({{points[i], points[i + 3], points[i + 2]}});
  }

  // The floor area of the shadow, and the shadow drawn into it from a few
  // points of the fire, then blurred more the farther it falls.
  const float x0 = kChairPlace.x - 50.0f, x1 = kChairPlace.x + 90.0f;
  const float y0 = kChairPlace.y - 200.0f, y1 = kChairPlace.y + 25.0f;
  const int size = 256;
  std::vector<float> cover(static_cast<size_t>(size * size), 0.0f);
  const SVector3 lights[] = {{2.0f, 49.0f, -22.0f}, {14.0f, 49.0f, -22.0f}, {8.0f, 46.0f, -8.0f}};
  for (const SVector3& light : lights) {
    std::vector<unsigned char> hit(static_cast<size_t>(size * size), 0);
    for (const STriangle& t : triangles) {
      SVector3 q[3];
      for (int k = 0; k < 3; ++k) q[k] = OnFloor(t.p[k], light);
      auto px = [&](float x) { return (x - x0) / (x1 - x0) * static_cast<float>(size); };
      auto py = [&](float y) { return (y - y0) / (y1 - y0) * static_cast<float>(size); };
      float ax = px(q[0].x), ay = py(q[0].y), bx = px(q[1].x), by = py(q[1].y), cx = px(q[2].x),
            cy = py(q[2].y);
      const float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
      if (std::fabs(area) < 1e-4f) continue;
      const int minX = std::max(0, static_cast<int>(std::floor(std::min({ax, bx, cx}))));
      const int maxX = std::min(size - 1, static_cast<int>(std::ceil(std::max({ax, bx, cx}))));
      const int minY = std::max(0, static_cast<int>(std::floor(std::min({ay, by, cy}))));
      const int maxY = std::min(size - 1, static_cast<int>(std::ceil(std::max({ay, by, cy}))));
      for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
          const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
          const float w0 = ((bx - fx) * (cy - fy) - (by - fy) * (cx - fx)) / area;
          const float w1 = ((cx - fx) * (ay - fy) - (cy - fy) * (ax - fx)) / area;
          const float w2 = 1.0f - w0 - w1;
          if (w0 >= 0 && w1 >= 0 && w2 >= 0) hit[static_cast<size_t>(y * size + x)] = 1;
        }
    }
    for (size_t i = 0; i < hit.size(); ++i) cover[i] += hit[i] / 3.0f;
  }
  // Blur in a few passes of a small box, the reach growing away from the chair.
  std::vector<float> blurred = cover;
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<float> next = blurred;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float wx = x0 + (static_cast<float>(x) + 0.5f) / size * (x1 - x0);
        const float wy = y0 + (static_cast<float>(y) + 0.5f) / size * (y1 - y0);
        const float far = std::sqrt((wx - kChairPlace.x) * (wx - kChairPlace.x) +
                                    (wy - kChairPlace.y) * (wy - kChairPlace.y));
        const int r = 1 + static_cast<int>(far / 25.0f);
        float sum = 0;
        int n = 0;
        for (int dy = -r; dy <= r; dy += std::max(1, r / 2))
          for (int dx = -r; dx <= r; dx += std::max(1, r / 2)) {
            const int sx = std::clamp(x + dx, 0, size - 1), sy = std::clamp(y + dy, 0, size - 1);
            sum += blurred[static_cast<size_t>(sy * size + sx)];
            ++n;
          }
        next[static_cast<size_t>(y * size + x)] = sum / static_cast<float>(n);
      }
    blurred.swap(next);
  }
  CPicture shadow(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float wx = x0 + (static_cast<float>(x) + 0.5f) / size * (x1 - x0);
      const float wy = y0 + (static_cast<float>(y) + 0.5f) / size * (y1 - y0);
      const float dx = wx - kChairPlace.x, dy = wy - kChairPlace.y;
      const float far = std::sqrt(dx * dx + dy * dy);
      // A dark patch right under the chair where it meets the floor.
      const float contact = std::exp(-(dx * dx + dy * dy) / (2.0f * 11.0f * 11.0f));
      const float fade = 1.0f - SmoothStep(40.0f, 190.0f, far);
      const float edge = std::min(std::min(x, size - 1 - x), std::min(y, size - 1 - y)) < 3 ? 0.0f : 1.0f;
      const float a =
          Clamp01(std::max(blurred[static_cast<size_t>(y * size + x)] * fade * 1.6f, contact)) * edge;
      shadow.At(x, y) = SColour{0.0f, 0.0f, 0.0f, a};
    }
  shadow.Save(output, "Shadows\\chair.tga");
  CMesh mesh;
  const int material = mesh.AddMaterial(AlphaSurface("Shadows\\chair.tga"));
  mesh.AddPanel(material, SVector3(x0, y0, kFloor + 0.5f), SVector3(x1 - x0, 0, 0), SVector3(0, y1 - y0, 0),
                SVector2(0, 0), SVector2(1, 0), SVector2(0, 1), 4, 4);
  mesh.Write(output, "shadows.mlf");
}

}  // namespace content

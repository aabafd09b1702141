// Baked light of the room.
#include "content/generator/Bake.h"

#include <algorithm>
#include <cmath>

#include "content/generator/Layout.h"
#include "content/generator/Noise.h"

namespace content {

using namespace layout;

namespace {

// How much of a point of the fire a point of the room sees through the
// fireplace opening: 1 well inside the opening's outline, falling to 0 over
// a few units at its edges (the flames are not points), 0 outside. Inside
// the fireplace's recess the fire is seen, inside the window's it is not.
float SeesThroughOpening(const SVector3& p, const SVector3& light) {
  if (p.y >= kBack - 0.01f) return p.x > kOpeningLeft - 0.5f && p.x < kOpeningRight + 0.5f ? 1.0f : 0.0f;
  const float t = (kBack - p.y) / (light.y - p.y);
  const SVector3 q = p + (light - p) * t;
  const float soft = 5.0f;
  return SmoothStep(kOpeningLeft - soft, kOpeningLeft + soft, q.x) *
         (1.0f - SmoothStep(kOpeningRight - soft, kOpeningRight + soft, q.x)) *
         SmoothStep(kHearthTop - soft, kHearthTop + soft, q.z) *
         (1.0f - SmoothStep(kOpeningTop - soft, kOpeningTop + soft, q.z));
}

// Soft darkening near a plane: 1 far away, less close to it.
float Corner(float distance, float strength, float reach) {
  return 1.0f - strength * std::exp(-std::max(distance, 0.0f) / reach);
}

}  // namespace

SColour BakedLight(const SVector3& p, const SVector3& n) {
  // The fire as a few glowing points over the logs.
  static const SVector3 kFirePoints[] = {
      {0.0f, 47.0f, -33.0f},  {16.0f, 47.0f, -33.0f}, {8.0f, 52.0f, -30.0f},  {3.0f, 44.0f, -24.0f},
      {13.0f, 44.0f, -24.0f}, {8.0f, 50.0f, -14.0f},  {-4.0f, 52.0f, -28.0f}, {20.0f, 52.0f, -28.0f},
      {4.0f, 48.0f, -4.0f},   {12.0f, 48.0f, -8.0f},
  };
  float direct = 0.0f;
  for (const SVector3& f : kFirePoints) {
    const SVector3 toLight = f - p;
    const float d = toLight.Length();
    if (d < 0.001f) continue;
    const float facing = toLight.Dot(n) / d;
    if (facing <= 0.0f) continue;
    direct += facing * SeesThroughOpening(p, f) / (1.0f + (d / 95.0f) * (d / 95.0f));
  }
  direct /= static_cast<float>(sizeof kFirePoints / sizeof kFirePoints[0]);

  // Moonlight falling in through the window, steeply from above and behind.
  float moon = 0.0f;
  const SVector3 moonDir = SVector3(0.25f, 1.0f, 0.9f).Normalised();  // towards the moon
  if (p.y < kBack - 0.01f && n.Dot(moonDir) > 0.0f) {
    const float t = (kBack - p.y) / moonDir.y;
    const SVector3 q = p + moonDir * t;
    const float inside = SmoothStep(kWindowLeft, kWindowLeft + 3.0f, q.x) *
                         (1.0f - SmoothStep(kWindowRight - 3.0f, kWindowRight, q.x)) *
                         SmoothStep(kWindowBottom, kWindowBottom + 3.0f, q.z) *
                         (1.0f - SmoothStep(kWindowTop - 3.0f, kWindowTop, q.z));
    // The window's cross bars.
    const float midX = 0.5f * (kWindowLeft + kWindowRight), midZ = 0.5f * (kWindowBottom + kWindowTop);
    const float bars =
        SmoothStep(0.8f, 1.6f, std::fabs(q.x - midX)) * SmoothStep(0.8f, 1.6f, std::fabs(q.z - midZ));
    moon = inside * bars * n.Dot(moonDir);
  }

  // Dim warm fill, strongest near the hearth.
  const float toFire = (p - kFireCentre).Length();
  // Light thrown back from the pool of firelight on the floor in front of the hearth.
  const float toPool = (p - SVector3(kFireCentre.x + 10.0f, -50.0f, kFloor)).Length();
  const float fill = 0.035f + 0.22f * std::exp(-toFire / 110.0f) + 0.2f * std::exp(-toPool / 80.0f);

  // The glow spilling out of the opening: a soft light just in front of the
  // hearth that warms the floor and the rug, the chimney breast, the mantel
  // and the walls beside them, falling off smoothly into the room.
  const SVector3 spill(kFireCentre.x, kHearthFront - 6.0f, kHearthTop + 8.0f);
  float glow = 0.0f;
  {
    const SVector3 toSpill = spill - p;
    const float d = std::max(toSpill.Length(), 1.0f);
    const float facing = std::max(0.0f, toSpill.Dot(n) / d);
    // Seen only from in front of the wall: the fire does not shine through it.
    const float front = p.y < kBack - 0.01f ? 1.0f : 0.0f;
    glow = front * (0.2f + 0.8f * facing) / (1.0f + (d / 60.0f) * (d / 60.0f));
  }
  // The room's corners and the floor's edges.
  float occlusion = 1.0f;
  const float dFloor = p.z - kFloor, dCeiling = kCeiling - p.z;
  const float dLeft = p.x - kLeft, dRight = kRight - p.x, dBack = kBack - p.y;
  if (n.z < 0.5f) occlusion *= Corner(dFloor, 0.45f, 10.0f);
  if (n.z > -0.5f) occlusion *= Corner(dCeiling, 0.5f, 14.0f);
  if (n.x < 0.5f) occlusion *= Corner(dLeft, 0.45f, 14.0f);
  if (n.x > -0.5f) occlusion *= Corner(dRight, 0.45f, 14.0f);
  if (n.y > -0.5f && p.y < kBack) occlusion *= Corner(dBack, 0.4f, 12.0f);

  const float directScale = 4.4f * occlusion;
  SColour light;
  const float warm = fill + glow * 1.5f;
  light.r = warm * 1.0f * occlusion + direct * directScale * 1.0f + moon * 0.10f;
  light.g = warm * 0.68f * occlusion + direct * directScale * 0.56f + moon * 0.15f;
  light.b = warm * 0.48f * occlusion + direct * directScale * 0.28f + moon * 0.28f;
  // Right by the flames the light would wash the picture out to a pale
  // yellow: it is held at a bright warm level, keeping its hue.
  const float brightest = 1.8f;
  if (light.r > brightest) {
    const float k = brightest / light.r;
    light.r *= k;
    light.g *= k;
    light.b *= k;
  }
  return light;
}

SColour LightAt(const SVector3& p) {
  const SVector3 flames(kFireCentre.x, kFireCentre.y, kFireCentre.z + 15.0f);
  const SColour light = BakedLight(p, (flames - p).Normalised()) * 1.5f;
  return {std::min(light.r, 1.2f), std::min(light.g, 1.2f), std::min(light.b, 1.2f), 1.0f};
}

}  // namespace content

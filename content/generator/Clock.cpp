// The clock's hands: flat iron hands in the dial's plane, pointing at twelve
// along +Z from the pivot at the origin; the player turns them about Y and
// moves them to the clock. The hour hand lies nearer the dial, the minute
// hand in front of it with the centre cap.
#include <cmath>
#include <vector>

#include "content/generator/Content.h"
#include "content/generator/Noise.h"
#include "content/generator/Picture.h"

namespace content {

namespace {

// A flat hand as an outline in the XZ plane (x across, z along), extruded
// from y0 (its front, towards the room) to y1.
void AddHand(CMesh& mesh, int material, const std::vector<SVector2>& outline, float y0, float y1) {
  const size_t n = outline.size();
  // Front face, a fan around the outline's centre; the outline runs
  // clockwise as seen from the room (-Y), as the dial's angles do.
  SVector2 centre(0, 0);
  for (const SVector2& p : outline)
    centre = SVector2(centre.x + p.x / static_cast<float>(n), centre.y + p.y / static_cast<float>(n));
  const uint32_t mid = mesh.AddPosition(SVector3(centre.x, y0, centre.y));
  const uint32_t midUv = mesh.AddTexCoord(0.5f, 0.5f);
  std::vector<uint32_t> front, back, uv;
  for (const SVector2& p : outline) {
    front.push_back(mesh.AddPosition(SVector3(p.x, y0, p.y)));
    back.push_back(mesh.AddPosition(SVector3(p.x, y1, p.y)));
    uv.push_back(mesh.AddTexCoord(0.5f + p.x * 0.05f, 0.5f + p.y * 0.05f));
  }
  for (size_t k = 0; k < n; ++k) {
    const size_t a = k, b = (k + 1) % n;
    mesh.AddTriangle(material, {mid, front[b], front[a]}, {midUv, uv[b], uv[a]});
    // The rim, facing outward.
    mesh.AddTriangle(material, {front[a], front[b], back[b]}, {uv[a], uv[b], uv[b]});
    mesh.AddTriangle(material, {front[a], back[b], back[a]}, {uv[a], uv[b], uv[a]});
  }
}

// An outline running clockwise as seen from -Y: from the tail up the left
// side round the boss to the spade and the tip, and down the right side.
std::vector<SVector2> HandOutline(float length, float width, float tail, float boss) {
  std::vector<SVector2> o;
  const int arc = 8;
  o.push_back(SVector2(-width * 0.7f, -tail));
  for (int k = 0; k <= arc; ++k) {
    const float a = 3.1415927f + 0.5f + static_cast<float>(k) / static_cast<float>(arc) * 1.5f;
    o.push_back(SVector2(std::sin(a) * boss, std::cos(a) * boss));
  }
  o.push_back(SVector2(-width, length * 0.55f));
  o.push_back(SVector2(-width * 1.8f, length * 0.78f));
  o.push_back(SVector2(0.0f, length));
  o.push_back(SVector2(width * 1.8f, length * 0.78f));
  o.push_back(SVector2(width, length * 0.55f));
  for (int k = 0; k <= arc; ++k) {
    const float a = 3.1415927f - 2.0f + static_cast<float>(k) / static_cast<float>(arc) * 1.5f;
    o.push_back(SVector2(std::sin(a) * boss, std::cos(a) * boss));
  }
  o.push_back(SVector2(width * 0.7f, -tail));
  return o;
}

}  // namespace

void MakeClockHands(COutput& output) {
  CPicture iron(64, 64);
  for (int j = 0; j < 64; ++j)
    for (int i = 0; i < 64; ++i) {
      const float n = Fbm2(static_cast<float>(i) * 0.2f, static_cast<float>(j) * 0.2f, 101U, 3);
      iron.At(i, j) = Rgb(34, 30, 28) * (0.8f + 0.4f * n);
    }
  iron.Save(output, "Clock\\iron.jpg");
  {
    CMesh hour;
    const int material = hour.AddMaterial(StillSurface("Clock\\iron.jpg"));
    AddHand(hour, material, HandOutline(6.6f, 0.42f, 1.6f, 0.9f), 0.25f, 0.5f);
    hour.Write(output, "clock_arrow_hour.MLF");
  }
  {
    CMesh minute;
    const int material = minute.AddMaterial(StillSurface("Clock\\iron.jpg"));
    AddHand(minute, material, HandOutline(9.6f, 0.3f, 2.2f, 0.7f), -0.15f, 0.15f);
    minute.Write(output, "clock_arrow_minute.MLF");
  }
}

}  // namespace content

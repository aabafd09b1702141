// Material colours.
#include "content/generator/Materials.h"

#include <cmath>

#include "content/generator/Layout.h"
#include "content/generator/Noise.h"

namespace content {

namespace {

// Wood grain along s: long streaks with rings and a few knots.
SColour Wood(float s, float t, const SColour& base, uint32_t seed) {
  // The noise is sampled at 0.05 per unit along s but 1.3 across t, 26 times denser, which draws
  // its blotches out into streaks along the grain.
  const float streak = Fbm2(s * 0.05f, t * 1.3f, seed, 4);
  // Adding the streak noise to the sine's phase bends the rings; without it they would be
  // straight, evenly spaced stripes.
  const float rings = 0.5f + 0.5f * std::sin(t * 2.2f + streak * 9.0f);
  const float fine = ValueNoise2(s * 0.9f, t * 6.0f, seed + 7U);
  // Both noise terms are taken about 0.5, so at that value they add nothing and the rings alone
  // move the brightness between 0.78 and 1.0.
  const float k = 0.78f + 0.22f * rings + 0.12f * (fine - 0.5f) + 0.25f * (streak - 0.5f);
  return base * k;
}

SColour Plaster(const SVector3& p, float s, float t) {
  const float mottle = Fbm2(s * 0.04f, t * 0.04f, 11U, 5);
  const float grain = ValueNoise2(s * 1.7f, t * 1.7f, 12U);
  // Noise below 0.55 leaves no stain and from 0.8 on it counts fully, so stains stay separate
  // patches. Even a full one mixes in only 35 % of the brown.
  const float stain = SmoothStep(0.55f, 0.8f, Fbm2(s * 0.012f + 3.0f, t * 0.02f, 13U, 3));
  SColour c = Rgb(196, 176, 146) * (0.86f + 0.2f * mottle + 0.05f * grain);
  c = Mix(c, Rgb(150, 120, 88), 0.35f * stain);
  (void)p;
  return c;
}

}  // namespace

// The patterns are computed from world coordinates and hashed cell numbers alone, so a point gets
// the same colour whichever mesh asks. The 1000 added before floor and fmod keeps their argument
// positive throughout the room; below zero, fmod would return negative remainders that no longer
// match the floored cell.
SColour Albedo(EMaterial material, float s, float t, const SVector3& p) {
  switch (material) {
    case EMaterial::Wall: {
      // With the floor at -45 the rail's top is at z = -7; plaster starts there.
      const float rail = layout::kFloor + 38.0f;
      if (p.z < rail) {
        // Panelling: boards of 14 units with a groove, a skirting board.
        const float board = std::fmod(s + 1000.0f, 14.0f);
        // At s = -140 the shifted coordinate is 860, which gives board 61 and 6 units into it,
        // clear of the 0.6 unit groove.
        const int index = static_cast<int>(std::floor((s + 1000.0f) / 14.0f));
        // Wood takes the grain's direction first, so passing t there turns the grain upright. The
        // index in the seed gives each board its own figure.
        SColour c = Wood(t * 3.0f, s, Rgb(92, 58, 34), 20U + static_cast<uint32_t>(index)) *
                    (0.9f + 0.2f * Unit(Hash(static_cast<uint32_t>(index) * 977U)));
        if (board < 0.6f) c = c * 0.45f;
        // The skirting replaces the colour, groove included, so it must come after the boards. Its
        // grain runs along s.
        if (p.z < layout::kFloor + 7.0f) c = Wood(s, p.z * 4.0f, Rgb(70, 44, 26), 31U);
        // The rail covers z from -10 to -7, and its top 0.8 units are darkened to set it off from
        // the plaster.
        if (p.z > rail - 3.0f)
          c = Wood(s, p.z * 3.0f, Rgb(86, 54, 30), 32U) * (p.z > rail - 0.8f ? 0.6f : 1.0f);
        return c;
      }
      return Plaster(p, s, t);
    }
    case EMaterial::Ceiling:
      return Plaster(p, s, t) * 0.8f;
    case EMaterial::Floor: {
      // Boards 9 units wide running along x, of staggered lengths.
      const float width = 9.0f;
      const int row = static_cast<int>(std::floor((t + 1000.0f) / width));
      const float across = std::fmod(t + 1000.0f, width);
      // Offset and length come from the row alone: piece and along must divide by the same values,
      // or the joints would not fall where the piece number changes.
      const float offset = 97.0f * Unit(Hash(static_cast<uint32_t>(row) * 31U));
      const float length = 90.0f + 60.0f * Unit(Hash(static_cast<uint32_t>(row) * 57U));
      const int piece = static_cast<int>(std::floor((s + 1000.0f + offset) / length));
      const float along = std::fmod(s + 1000.0f + offset, length);
      const uint32_t id = Hash(static_cast<uint32_t>(row) * 131U + static_cast<uint32_t>(piece) * 7919U);
      // The shift of t by the piece's hash keeps the grain from running on into the next board.
      SColour c = Wood(s, t * 1.4f + 17.0f * Unit(id), Rgb(104, 66, 38), id & 1023U);
      c = c * (0.8f + 0.35f * Unit(id >> 3));
      // Distance to the nearer long edge: 8.8 across leaves 0.2, which is dark. Two neighbouring
      // rows together make a gap 0.7 wide.
      const float gap = std::min(across, width - across);
      const float joint = std::min(along, length - along);
      if (gap < 0.35f || joint < 0.3f) c = c * 0.35f;
      return c;
    }
    case EMaterial::Stone:
    case EMaterial::HearthStone: {
      const bool hearth = material == EMaterial::HearthStone;
      const float bw = hearth ? 18.0f : 13.0f, bh = hearth ? 16.0f : 8.5f;
      const int row = static_cast<int>(std::floor((t + 1000.0f) / bh));
      // Odd rows move half a block, 6.5 units for stone and 9 for the hearth, so upright joints do
      // not line up. Both col and u must include the shift.
      const float rowOffset = (row % 2) ? bw * 0.5f : 0.0f;
      const int col = static_cast<int>(std::floor((s + 1000.0f + rowOffset) / bw));
      const float u = std::fmod(s + 1000.0f + rowOffset, bw), v = std::fmod(t + 1000.0f, bh);
      const uint32_t id = Hash(static_cast<uint32_t>(row) * 733U + static_cast<uint32_t>(col) * 19U + 5U);
      const float tint = Unit(id);
      SColour c = Mix(Rgb(128, 116, 100), Rgb(150, 128, 102), tint) * (0.85f + 0.3f * Unit(id >> 5));
      c = c * (0.8f + 0.35f * Fbm2(s * 0.35f, t * 0.35f, 41U, 4));
      const float edge = std::min(std::min(u, bw - u), std::min(v, bh - v));
      // Mortar is full up to 0.35 from a block's edge and gone at 0.9, so a joint is 0.7 wide with
      // soft sides.
      const float mortar = 1.0f - SmoothStep(0.35f, 0.9f, edge);
      return Mix(c, Rgb(70, 64, 56), mortar);
    }
    case EMaterial::Brick: {
      const float bw = 11.0f, bh = 4.5f;
      const int row = static_cast<int>(std::floor((t + 1000.0f) / bh));
      const float rowOffset = (row % 2) ? bw * 0.5f : 0.0f;
      const int col = static_cast<int>(std::floor((s + 1000.0f + rowOffset) / bw));
      const float u = std::fmod(s + 1000.0f + rowOffset, bw), v = std::fmod(t + 1000.0f, bh);
      const uint32_t id = Hash(static_cast<uint32_t>(row) * 317U + static_cast<uint32_t>(col) * 73U + 9U);
      SColour c =
          Mix(Rgb(120, 56, 36), Rgb(96, 50, 34), Unit(id)) * (0.8f + 0.4f * Fbm2(s * 0.6f, t * 0.6f, 51U, 3));
      const float edge = std::min(std::min(u, bw - u), std::min(v, bh - v));
      c = Mix(c, Rgb(54, 46, 40), 1.0f - SmoothStep(0.25f, 0.6f, edge));
      // Soot: darker upwards and towards the back, in clouds.
      const float soot = Clamp01(0.25f + (p.z - layout::kHearthTop) / 45.0f +
                                 0.5f * (Fbm2(s * 0.08f, t * 0.08f, 52U, 4) - 0.5f));
      // With the cloud noise at 0.5, soot is 0.25 at the hearth top and reaches 1 some 34 units
      // higher, where 15 % of the brick's colour is left.
      return c * (1.0f - 0.85f * soot);
    }
    case EMaterial::Oak:
      return Wood(s, t, Rgb(84, 52, 30), 61U);
    case EMaterial::Rug: {
      // A woven rug: a deep red field, an ochre border and a lozenge pattern.
      const float w = layout::kRugRight - layout::kRugLeft, h = layout::kRugFar - layout::kRugNear;
      const float x = s - layout::kRugLeft, y = t - layout::kRugNear;
      const float border = std::min(std::min(x, w - x), std::min(y, h - y));
      const float weave = 0.85f + 0.15f * ValueNoise2(s * 3.0f, t * 3.0f, 71U) +
                          0.08f * std::sin(s * 9.0f) * std::sin(t * 9.0f);
      SColour c = Rgb(118, 30, 24);
      // These tests overwrite one another, so their order matters. From the edge inwards: red to
      // 2.5, ochre, a dark line from 4.5 to 5.5, ochre again to 7.
      if (border < 7.0f) c = Rgb(150, 104, 46);
      if (border < 5.5f && border > 4.5f) c = Rgb(40, 22, 18);
      if (border < 2.5f) c = Rgb(96, 26, 22);
      if (border >= 7.0f) {
        const float cx = x - w * 0.5f, cy = y - h * 0.5f;
        // Zero at the rug's centre and 1 where the diamond's tips touch the border, 43 units out
        // in x and 37 in y. At cx = 21.5, cy = 0 it is 0.5, inside the ochre ring.
        const float lozenge = std::fabs(cx) / (w * 0.5f - 7.0f) + std::fabs(cy) / (h * 0.5f - 7.0f);
        if (lozenge > 0.42f && lozenge < 0.52f) c = Rgb(160, 118, 52);
        if (lozenge < 0.2f) c = Rgb(48, 36, 60);
        // Folds the slanted distance into a wave of period 10 that is zero at 5, 15, 25 and so on,
        // giving thin diagonal lines outside the lozenge.
        const float repeat = std::fabs(std::fmod(std::fabs(cx) + std::fabs(cy) * 1.3f, 10.0f) - 5.0f);
        if (lozenge > 0.6f && repeat < 0.7f) c = Rgb(80, 22, 20);
      }
      // Fringe wear.
      c = c * weave * (0.9f + 0.1f * Fbm2(s * 0.1f, t * 0.1f, 72U, 3));
      return c;
    }
  }
  // Each enumerator returns above, so this magenta shows only for a value outside the enumeration.
  return Rgb(255, 0, 255);
}

}  // namespace content

// The things that make the room lived in: books and a jug on the mantel, a
// basket of logs beside the hearth and a painting on the wall. They are lit
// by the engine's light, so their pictures carry only their colours and a
// little shading of their own.
#include <cmath>

#include "content/generator/Bake.h"
#include "content/generator/Content.h"
#include "content/generator/Layout.h"
#include "content/generator/Materials.h"
#include "content/generator/Noise.h"
#include "content/generator/Picture.h"

namespace content {

using namespace layout;

namespace {

// Paints five pictures and appends the matching geometry to the room's mesh. Each picture is
// multiplied by LightAt taken at one fixed point near where its prop stands, so a prop that is
// moved needs its sample point in the painter moved too. MakeProps saves the pictures first, then
// adds materials that refer to them by file name, so the names must agree in both places. The
// picture frame borrows Room\bezel.jpg, which AddClockFace saves earlier in MakeRoom.
constexpr float kTwoPi = 6.2831853f;

// Book spines side by side along u, each a leather colour with gilt bands.
void MakeBooksPicture(COutput& output) {
  CPicture books(256, 128);
  static const SColour kLeather[] = {Rgb(110, 30, 24), Rgb(40, 62, 44),  Rgb(92, 60, 30),
                                     Rgb(36, 40, 70),  Rgb(120, 84, 40), Rgb(70, 24, 40)};
  for (int j = 0; j < 128; ++j)
    for (int i = 0; i < 256; ++i) {
      // The picture holds eight spines of 32 pixels, an eighth of its width each; MakeProps relies
      // on this when it steps u by 0.125. With six leathers, spines 6 and 7 take colours 0 and 1
      // again.
      const int book = i / 32;
      const float v = static_cast<float>(j) / 128.0f;
      SColour c = kLeather[static_cast<size_t>(book) % 6];
      const float wear = 0.8f + 0.3f * Fbm2(static_cast<float>(i) * 0.2f, v * 20.0f, 501U, 3);
      const float across = static_cast<float>(i % 32) / 32.0f;
      // The sine rounds the spine: a factor of 0.75 at its left edge rises to 1.1 in the middle.
      c = c * wear * (0.75f + 0.35f * std::sin(across * 3.1415927f));
      // The bands replace the colour after wear and rounding, so they stay evenly bright across
      // the spine; only the light below still tints them.
      if (std::fabs(v - 0.2f) < 0.02f || std::fabs(v - 0.8f) < 0.02f) c = Rgb(180, 140, 60);
      books.At(i, j) = Modulate(c, LightAt(SVector3(22.0f, -4.0f, kMantelTop + 5.0f)));
    }
  books.Save(output, "Room\\books.jpg");
}

void MakePotteryPicture(COutput& output) {
  CPicture pot(128, 128);
  for (int j = 0; j < 128; ++j)
    for (int i = 0; i < 128; ++i) {
      const float u = static_cast<float>(i) / 128.0f, v = static_cast<float>(j) / 128.0f;
      // AddJug maps v to height, so this darkens the upper part of the jug, blending between 55%
      // and 60% of the way up, with a pale band just below.
      SColour c = Mix(Rgb(150, 96, 54), Rgb(70, 50, 40), SmoothStep(0.55f, 0.6f, v));
      if (std::fabs(v - 0.45f) < 0.02f) c = Rgb(200, 180, 140);
      // The noise period of 16 equals the 16 units that u spans, so the right edge meets the left
      // without a seam where the picture closes round the jug.
      pot.At(i, j) = Modulate(c, LightAt(SVector3(36.0f, -4.0f, kMantelTop + 5.0f))) *
                     (0.85f + 0.2f * Fbm2(u * 16.0f, v * 16.0f, 511U, 3, 16, 16));
    }
  pot.Save(output, "Room\\pottery.jpg");
}

void MakeWickerPicture(COutput& output) {
  CPicture wicker(256, 128);
  for (int j = 0; j < 128; ++j)
    for (int i = 0; i < 256; ++i) {
      // Woven strands, each as wide as a finger at the basket's size, going
      // over and under in turn; the gaps between them dark.
      const int cell = 16;
      const int row = j / cell, col = i / cell;
      // Cells alternate like a chessboard, and `along` and `across` swap axes between them. The 16
      // columns and 8 rows are both even, so the alternation carries on where the picture repeats.
      const bool over = ((row + col) % 2) == 0;
      const float along = over ? static_cast<float>(i % cell) / cell : static_cast<float>(j % cell) / cell;
      const float across = over ? static_cast<float>(j % cell) / cell : static_cast<float>(i % cell) / cell;
      // Brightest in the middle of a cell, at about 1, and darkest at its corner, at 0.45 * 0.55,
      // about 0.25, which makes the gaps.
      const float shade =
          (0.45f + 0.55f * std::sin(along * 3.1415927f)) * (0.55f + 0.45f * std::sin(across * 3.1415927f));
      wicker.At(i, j) =
          Modulate(Rgb(132, 94, 50), LightAt(SVector3(-57.0f, -24.0f, kFloor + 10.0f))) * shade *
          (0.85f + 0.2f * ValueNoise2(static_cast<float>(i) * 0.3f, static_cast<float>(j) * 0.3f, 521U));
    }
  wicker.Save(output, "Room\\wicker.jpg");
  CPicture bark(128, 256);
  for (int j = 0; j < 256; ++j)
    for (int i = 0; i < 128; ++i) {
      const float u = static_cast<float>(i) / 128.0f, v = static_cast<float>(j) / 256.0f;
      // Twelve noise units around the log against three along it stretch the ridges lengthwise.
      // The periods match those spans, so the bark tiles both ways.
      const float ridges = Fbm2(u * 12.0f, v * 3.0f, 522U, 4, 12, 3);
      bark.At(i, j) = Modulate(Mix(Rgb(52, 40, 30), Rgb(110, 88, 62), SmoothStep(0.35f, 0.65f, ridges)),
                               LightAt(SVector3(-57.0f, -24.0f, kFloor + 14.0f)));
    }
  bark.Save(output, "Room\\bark.jpg");
}

// A small landscape in oils: a dusk sky over hills, a lake and a tree.
void MakePaintingPicture(COutput& output) {
  CPicture painting(512, 384);
  for (int j = 0; j < 384; ++j)
    for (int i = 0; i < 512; ++i) {
      const float x = static_cast<float>(i) / 512.0f, y = static_cast<float>(j) / 384.0f;
      SColour c = Mix(Rgb(214, 150, 90), Rgb(70, 90, 130), SmoothStep(0.45f, 1.0f, y));
      // The hill line stays between about 0.34 and 0.55 of the height, above the lake's edge at
      // 0.22. Each layer from here on overwrites the ones before it, so the order of these tests
      // is the order of depth.
      const float hills = 0.42f + 0.08f * std::sin(x * 7.0f + 1.0f) + 0.05f * Fbm2(x * 6.0f, 0.0f, 531U, 4);
      if (y < hills) c = Mix(Rgb(60, 80, 46), Rgb(90, 100, 60), Fbm2(x * 20.0f, y * 20.0f, 532U, 3));
      if (y < 0.22f) c = Mix(Rgb(90, 110, 130), Rgb(160, 130, 100), 0.5f + 0.5f * std::sin(y * 90.0f));
      // The tree: a trunk and a round crown on the left.
      const float tx = (x - 0.28f) * 1.33f, ty = y - 0.62f;
      if (std::fabs(x - 0.28f) < 0.012f && y > 0.3f && y < 0.6f) c = Rgb(50, 36, 26);
      // The factor 1.33 in tx is the picture's 512:384 aspect and keeps the crown round. Its
      // radius is about 0.134 of the height, so it reaches down to about 0.49 and covers the top
      // of the trunk, which must be drawn first.
      if (tx * tx + ty * ty < 0.018f)
        c = Rgb(40, 62, 36) * (0.8f + 0.4f * Fbm2(x * 40.0f, y * 40.0f, 533U, 3));
      // Brush strokes and varnish.
      c = c * (0.88f + 0.22f * Fbm2(x * 90.0f, y * 25.0f, 534U, 2));
      // The light is sampled at the canvas centre set in MakeProps: x 84 is midway between 64 and
      // 104, z 27 between 12 and 42.
      painting.At(i, j) = Modulate(c, LightAt(SVector3(84.0f, kBack - 1.0f, 27.0f))) * 1.4f;
    }
  painting.Save(output, "Room\\painting.jpg");
}

// A jug: an octagonal body widening and narrowing, standing at base.
void AddJug(CMesh& mesh, int material, const SVector3& base, float radius, float height) {
  const int sides = 12;
  // Each pair is a fraction of the height and a fraction of the radius, from the base up. With
  // radius 3.2 and height 9, the second ring lies 2.7 above the base at the full 3.2. The heights
  // serve as v as well.
  const float rings[][2] = {{0.0f, 0.8f}, {0.3f, 1.0f}, {0.65f, 0.85f}, {0.85f, 0.55f}, {1.0f, 0.65f}};
  const int count = static_cast<int>(sizeof rings / sizeof rings[0]);
  for (int r = 0; r + 1 < count; ++r)
    for (int k = 0; k < sides; ++k) {
      const float a0 = static_cast<float>(k) / sides * kTwoPi,
                  a1 = static_cast<float>(k + 1) / sides * kTwoPi;
      auto at = [&](int ring, float a) {
        return base + SVector3(std::cos(a) * radius * rings[ring][1], std::sin(a) * radius * rings[ring][1],
                               rings[ring][0] * height);
      };
      // Growing angle first, then up: counter-clockwise from outside, as AddQuad needs for an
      // outward front.
      const SVector3 q[4] = {at(r, a0), at(r, a1), at(r + 1, a1), at(r + 1, a0)};
      const float u0 = static_cast<float>(k) / sides, u1 = static_cast<float>(k + 1) / sides;
      const SVector2 uv[4] = {SVector2(u0, rings[r][0]), SVector2(u1, rings[r][0]),
                              SVector2(u1, rings[r + 1][0]), SVector2(u0, rings[r + 1][0])};
      mesh.AddQuad(material, q, uv);
    }
}

// A log lying along the x axis: a twelve-sided prism.
void AddLogAlongX(CMesh& mesh, int material, const SVector3& centre, float length, float radius) {
  const int sides = 10;
  for (int k = 0; k < sides; ++k) {
    const float a0 = static_cast<float>(k) / sides * kTwoPi, a1 = static_cast<float>(k + 1) / sides * kTwoPi;
    const SVector3 d0(0, std::cos(a0), std::sin(a0)), d1(0, std::cos(a1), std::sin(a1));
    const SVector3 left = centre - SVector3(length * 0.5f, 0, 0),
                   right = centre + SVector3(length * 0.5f, 0, 0);
    // Around the log first, then towards +X, which puts the front outside; u runs once round and v
    // from the left end to the right.
    const SVector3 q[4] = {left + d0 * radius, left + d1 * radius, right + d1 * radius, right + d0 * radius};
    const float u0 = static_cast<float>(k) / sides, u1 = static_cast<float>(k + 1) / sides;
    const SVector2 uv[4] = {SVector2(u0, 0), SVector2(u1, 0), SVector2(u1, 1), SVector2(u0, 1)};
    mesh.AddQuad(material, q, uv);
  }
  for (int end = 0; end < 2; ++end) {
    const SVector3 c = centre + SVector3(end ? length * 0.5f : -length * 0.5f, 0, 0);
    // All corners of an end share this one texture coordinate, so the cut face shows a single flat
    // bark colour.
    const uint32_t mid = mesh.AddPosition(c), uv = mesh.AddTexCoord(0.5f, 0.02f);
    for (int k = 0; k < sides; ++k) {
      const float a0 = static_cast<float>(k) / sides * kTwoPi,
                  a1 = static_cast<float>(k + 1) / sides * kTwoPi;
      const uint32_t p0 = mesh.AddPosition(c + SVector3(0, std::cos(a0), std::sin(a0)) * radius);
      const uint32_t p1 = mesh.AddPosition(c + SVector3(0, std::cos(a1), std::sin(a1)) * radius);
      // The two ends face opposite ways, so the left one swaps its rim corners to keep its front
      // outward.
      if (end)
        mesh.AddTriangle(material, {mid, p0, p1}, {uv, uv, uv});
      else
        mesh.AddTriangle(material, {mid, p1, p0}, {uv, uv, uv});
    }
  }
}

}  // namespace

// Only appends to the mesh, so it has to run before the caller writes the model.
void MakeProps(COutput& output, CMesh& room) {
  MakeBooksPicture(output);
  MakePotteryPicture(output);
  MakeWickerPicture(output);
  MakePaintingPicture(output);

  // Books standing on the mantel's right half, one leaning.
  const int books = room.AddMaterial(StillSurface("Room\\books.jpg", true));
  float x = 12.0f;
  const float heights[] = {9.0f, 10.5f, 8.0f, 11.0f, 9.5f};
  for (int b = 0; b < 5; ++b) {
    const float w = 1.6f + 0.3f * static_cast<float>(b % 2);
    // Four panels make a book: the spine facing -Y, the top, then the left and right covers. A
    // spine's u width of 0.12 is about 31 pixels, just short of the 32 of its strip, so the
    // neighbouring leather does not show.
    room.AddPanel(books, SVector3(x, -6.0f, kMantelTop), SVector3(w, 0, 0), SVector3(0, 0, heights[b]),
                  SVector2(static_cast<float>(b) * 0.125f, 0), SVector2(0.12f, 0), SVector2(0, 1));
    // The top takes a tiny patch halfway up the last spine, clear of the gilt bands, and so looks
    // plain.
    room.AddPanel(books, SVector3(x, -6.0f, kMantelTop + heights[b]), SVector3(w, 0, 0), SVector3(0, 7.0f, 0),
                  SVector2(0.9f, 0.5f), SVector2(0.02f, 0), SVector2(0, 0.02f));
    // The covers stretch a strip about 5 pixels wide from the spine's edge over their depth,
    // keeping v from 0 to 1 so that the bands carry on round the book.
    room.AddPanel(books, SVector3(x, 1.0f, kMantelTop), SVector3(0, -7.0f, 0), SVector3(0, 0, heights[b]),
                  SVector2(static_cast<float>(b) * 0.125f, 0), SVector2(0.02f, 0), SVector2(0, 1));
    room.AddPanel(books, SVector3(x + w, -6.0f, kMantelTop), SVector3(0, 7.0f, 0), SVector3(0, 0, heights[b]),
                  SVector2(static_cast<float>(b) * 0.125f, 0), SVector2(0.02f, 0), SVector2(0, 1));
    x += w + 0.05f;
  }
  // A jug further right.
  AddJug(room, room.AddMaterial(StillSurface("Room\\pottery.jpg", true)), SVector3(36.0f, -2.5f, kMantelTop),
         3.2f, 9.0f);

  // A wicker basket of logs on the floor left of the hearth.
  const int wicker = room.AddMaterial(StillSurface("Room\\wicker.jpg", true));
  const SVector3 bmin(-70.0f, -34.0f, kFloor), bmax(-44.0f, -14.0f, kFloor + 14.0f);
  // One picture covers 13 units, so the 26-unit front shows it twice; the inner panels below use 2
  // across to match, and 1.5 for the 20-unit sides.
  room.AddBox(wicker, bmin, bmax, 1.0f / 13.0f, 16u);
  // Its inside, seen over the rim: the four inner walls facing in.
  const SVector3 in = bmax - bmin;
  // The inner walls share the planes of the outer ones; each pair of edges is chosen so that Cross
  // (u, v) points into the basket.
  room.AddPanel(wicker, SVector3(bmin.x, bmax.y, bmin.z), SVector3(in.x, 0, 0), SVector3(0, 0, in.z),
                SVector2(0, 0), SVector2(2, 0), SVector2(0, 1));
  room.AddPanel(wicker, SVector3(bmax.x, bmin.y, bmin.z), SVector3(-in.x, 0, 0), SVector3(0, 0, in.z),
                SVector2(0, 0), SVector2(2, 0), SVector2(0, 1));
  room.AddPanel(wicker, SVector3(bmin.x, bmin.y, bmin.z), SVector3(0, in.y, 0), SVector3(0, 0, in.z),
                SVector2(0, 0), SVector2(1.5f, 0), SVector2(0, 1));
  room.AddPanel(wicker, SVector3(bmax.x, bmax.y, bmin.z), SVector3(0, -in.y, 0), SVector3(0, 0, in.z),
                SVector2(0, 0), SVector2(1.5f, 0), SVector2(0, 1));
  const int bark = room.AddMaterial(StillSurface("Room\\bark.jpg", true));
  // Three logs below and two above, resting over the gaps. Neighbours in a row are 5 apart, which
  // leaves 0.2 between logs of radius 2.4.
  const float logY[] = {-29.0f, -24.0f, -19.0f, -26.5f, -21.5f};
  const float logZ[] = {12.0f, 12.5f, 12.0f, 16.5f, 16.8f};
  for (int l = 0; l < 5; ++l)
    AddLogAlongX(room, bark, SVector3(-57.0f + 0.8f * static_cast<float>(l % 2), logY[l], kFloor + logZ[l]),
                 30.0f, 2.4f);

  // The painting right of the fireplace, in an oak frame.
  const float left = 64.0f, right = 104.0f, bottom = 12.0f, top = 42.0f, y = kBack - 0.6f;
  const int canvas = room.AddMaterial(StillSurface("Room\\painting.jpg"));
  // The canvas lies 0.6 in front of the wall and 1.6 behind the frame's front. Its 40 x 30 size
  // keeps the picture's 4:3 shape, and the 2 x 2 cells give the engine's light, computed at
  // corners, points inside the edges.
  room.AddPanel(canvas, SVector3(left, y, bottom), SVector3(right - left, 0, 0), SVector3(0, 0, top - bottom),
                SVector2(0, 0), SVector2(1, 0), SVector2(0, 1), 2, 2);
  const int frame = room.AddMaterial(StillSurface("Room\\bezel.jpg", true));
  const float f = 2.5f, depth = 1.6f;
  // The bottom and top rails run the full width including the corners. Bit 8 leaves out the back,
  // which lies against the wall.
  room.AddBox(frame, SVector3(left - f, y - depth, bottom - f), SVector3(right + f, kBack, bottom),
              1.0f / 10.0f, 8u);
  room.AddBox(frame, SVector3(left - f, y - depth, top), SVector3(right + f, kBack, top + f), 1.0f / 10.0f,
              8u);
  // The uprights fit between the rails, so their ends are hidden and left out along with the back.
  room.AddBox(frame, SVector3(left - f, y - depth, bottom), SVector3(left, kBack, top), 1.0f / 10.0f,
              8u | 16u | 32u);
  room.AddBox(frame, SVector3(right, y - depth, bottom), SVector3(right + f, kBack, top), 1.0f / 10.0f,
              8u | 16u | 32u);
}

}  // namespace content

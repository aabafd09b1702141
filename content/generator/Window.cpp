// The window pane: the night sky with the moon and a few stars above dark
// trees, seen through the frame's cross bars.
#include <cmath>

#include "content/generator/Content.h"
#include "content/generator/Layout.h"
#include "content/generator/Noise.h"
#include "content/generator/Picture.h"

namespace content {

using namespace layout;

// Paints the pane pixel by pixel, saves it as a picture and hangs it in the room mesh as one
// textured panel. Each pixel starts as sky and is overwritten in turn by moon, stars, trees and
// woodwork, so the order of the steps decides what hides what.
void MakeWindowPane(COutput& output, CMesh& room) {
  const int w = 256, h = 512;
  CPicture pane(w, h);
  const float aspect = (kWindowTop - kWindowBottom) / (kWindowRight - kWindowLeft);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Pixel centres as fractions of the pane; y counts from the bottom, where the trees stand.
      const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(w);
      const float y = (static_cast<float>(j) + 0.5f) / static_cast<float>(h);
      SColour sky = Mix(Rgb(28, 44, 84), Rgb(8, 14, 34), y);
      // The moon and its halo, upper right.
      const float mx = (x - 0.68f), my = (y - 0.78f) * aspect;
      // Both offsets are in pane widths, since aspect scales the vertical one; without it the moon
      // would be stretched on the panel.
      const float d = std::sqrt(mx * mx + my * my);
      sky = sky + Rgb(90, 110, 150) * (0.35f * std::exp(-d * 9.0f));
      if (d < 0.085f) sky = Mix(Rgb(232, 232, 214), Rgb(200, 204, 196), Fbm2(x * 40.0f, y * 40.0f, 91U, 3));
      // Stars.
      const uint32_t cell = Hash3(i / 6, j / 6, 0, 93U);
      // A star lights one pixel of its 6 by 6 cell, in about 6 of 256 cells.
      if ((cell & 255U) < 6U && (i % 6) == 3 && (j % 6) == 3 && y > 0.35f) sky = Rgb(200, 210, 230);
      // Trees along the bottom.
      const float treeLine = 0.18f + 0.12f * Fbm2(x * 6.0f, 0.0f, 94U, 4) + 0.05f * std::sin(x * 23.0f);
      if (y < treeLine) sky = Rgb(6, 8, 12);
      // Frame and cross bars of the casement.
      const float fx = std::min(x, 1.0f - x) * (kWindowRight - kWindowLeft);
      const float fz = std::min(y, 1.0f - y) * (kWindowTop - kWindowBottom);
      const float barX = std::fabs(x - 0.5f) * (kWindowRight - kWindowLeft);
      const float barZ = std::fabs(y - 0.5f) * (kWindowTop - kWindowBottom);
      // Thin bars repeat every 16.75 units of height: above 8.2 means a remainder below 0.2 or
      // over 16.6, a strip about 0.35 thick.
      const float glazing = std::fabs(std::fmod(y * (kWindowTop - kWindowBottom), 16.75f) - 8.4f);
      if (fx < 2.0f || fz < 2.0f || barX < 1.0f || barZ < 1.0f || glazing > 8.2f)
        sky = Rgb(40, 26, 16) * (0.8f + 0.3f * Fbm2(x * 20.0f, y * 60.0f, 95U, 3));
      pane.At(i, j) = sky * 1.6f;
    }
  pane.Save(output, "Room\\window.jpg");
  const int material = room.AddMaterial(StillSurface("Room\\window.jpg"));
  room.AddPanel(material, SVector3(kWindowLeft, kBack + kWindowDepth, kWindowBottom),
                SVector3(kWindowRight - kWindowLeft, 0, 0), SVector3(0, 0, kWindowTop - kWindowBottom),
                SVector2(0, 0), SVector2(1, 0), SVector2(0, 1), 2, 4);
}

}  // namespace content

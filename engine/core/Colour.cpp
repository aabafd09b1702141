/*
 * Fills a colour record from a fixed table of sixteen entries, so that one number gives the same
 * colour as floats, as opaque RGBA and as the HTML text that CLog puts into its font tags.
 */
#include "engine/core/Colour.h"

#include <cstring>

namespace {

struct SColourEntry {
  const char* html;
  float r, g, b;
};

constexpr SColourEntry kColours[16] = {
    {"#000000", 0, 0, 0},       {"#008000", 0, 0.5f, 0},       {"#C0C0C0", 0.75f, 0.75f, 0.75f},
    {"#00FF00", 0, 1, 0},       {"#808080", 0.5f, 0.5f, 0.5f}, {"#808000", 0.5f, 0.5f, 0},
    {"#FFFFFF", 1, 1, 1},       {"#FFFF00", 1, 1, 0},          {"#800000", 0.5f, 0, 0},
    {"#000080", 0, 0, 0.5f},    {"#FF0000", 1, 0, 0},          {"#0000FF", 0, 0, 1},
    {"#800080", 0.5f, 0, 0.5f}, {"#008080", 0, 0.5f, 0.5f},    {"#FF00FF", 1, 0, 1},
    {"#00FFFF", 0, 1, 1},
};

}  // namespace

SColour::SColour(int colourIndex) {
  if (colourIndex < 0 || colourIndex > 15) return;
  const SColourEntry& e = kColours[colourIndex];
  index = colourIndex;
  rgb[0] = rgba[0] = e.r;
  rgb[1] = rgba[1] = e.g;
  rgb[2] = rgba[2] = e.b;
  rgba[3] = 1.0f;
  // Seven characters and the terminator fill html exactly, so a longer text in the table would
  // need a larger field.
  std::memcpy(html, e.html, 8);
}

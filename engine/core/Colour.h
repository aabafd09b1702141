#pragma once
// The sixteen named colours of the log.

struct SColour {
  int index = -1;  // -1 while unset
  float rgb[3] = {0, 0, 0};
  float rgba[4] = {0, 0, 0, 0};
  char html[8] = {0};  // "#RRGGBB"

  SColour() = default;
  // An index outside 0..15 leaves the colour unset.
  explicit SColour(int colourIndex);
};

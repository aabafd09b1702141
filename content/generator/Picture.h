#pragma once
// A picture being made: floating-point RGBA pixels, row 0 at the bottom (as
// texture coordinate v = 0 sees it), written through the engine's own image
// codecs as JPEG or TGA.
#include <string>
#include <vector>

#include "content/generator/Output.h"

namespace content {

struct SColour {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

inline SColour operator*(const SColour& c, float s) {
  return {c.r * s, c.g * s, c.b * s, c.a};
}
inline SColour operator+(const SColour& a, const SColour& b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a};
}
inline SColour Mix(const SColour& a, const SColour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline SColour Modulate(const SColour& a, const SColour& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a};
}
// A colour from 0-255 components.
inline SColour Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          1.0f};
}

class CPicture {
 public:
  CPicture(int width, int height)
      : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width * height)) {}

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  SColour& At(int x, int y) { return m_pixels[static_cast<size_t>(y * m_width + x)]; }
  const SColour& At(int x, int y) const { return m_pixels[static_cast<size_t>(y * m_width + x)]; }

  // Writes the picture below the output's Data/Textures folder; the name uses
  // backslashes as surfaces name textures ("Fire\flame00.jpg"). The extension
  // picks the codec: .jpg (colour) or .tga (with alpha, 32 bits).
  void Save(COutput& output, const std::string& textureName) const;

 private:
  int m_width;
  int m_height;
  std::vector<SColour> m_pixels;
};

}  // namespace content

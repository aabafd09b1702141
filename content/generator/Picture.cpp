// Pictures to JPEG and TGA through the engine's codecs.
#include "content/generator/Picture.h"

#include <cmath>

#include "content/generator/Noise.h"
#include "engine/resources/Image.h"

namespace content {

namespace {

// Turns the floating-point pixels into packed 8-bit ones inside an engine image and hands that to
// a codec. Save passes every channel through ToByte, which clamps before rounding, so colours
// brightened above 1 saturate instead of wrapping. Failures go to COutput::Fail rather than back
// to the caller.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

bool EndsWith(const std::string& text, const char* ending) {
  const std::string e(ending);
  return text.size() >= e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

void CPicture::Save(COutput& output, const std::string& textureName) const {
  // The match is case-sensitive, and a name without this ending is saved as JPEG with its alpha
  // dropped.
  const bool alpha = EndsWith(textureName, ".tga");
  const int bpp = alpha ? 32 : 24;
  CImage image;
  if (!image.Allocate(output.Messages(), output.Memory(), m_width, m_height, bpp)) {
    output.Fail("cannot hold the picture " + textureName);
    return;
  }
  uint8_t* out = image.GetPixels();
  const int channels = bpp / 8;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      const SColour& c = At(x, y);
      // Rows are packed without padding: at 24 bits and width 256, pixel (2, 1) starts at byte
      // (256 + 2) * 3 = 774.
      uint8_t* p = out + (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) *
                             static_cast<size_t>(channels);
      p[0] = ToByte(c.r);
      p[1] = ToByte(c.g);
      p[2] = ToByte(c.b);
      if (alpha) p[3] = ToByte(c.a);
    }
  const std::string path = output.PathOf("Data\\Textures\\" + textureName);
  const bool saved = alpha ? SaveTGA(output.Messages(), output.Memory(), nullptr, path.c_str(), image)
                           : SaveJPEG(output.Messages(), output.Memory(), nullptr, path.c_str(), image);
  if (!saved) output.Fail("cannot write " + path);
}

}  // namespace content

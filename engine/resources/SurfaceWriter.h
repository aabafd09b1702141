#pragma once
// Writes OVSRF surface files: the surfaces in the order given, each with its
// layer count and both layer records (the second also for a one-layer
// surface), names as a length byte and that many bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/Surface.h"

class CSurfaceWriter {
 public:
  static constexpr int32_t kVersion = 100;

  // Adds a surface. False (nothing added) when a layer's name is longer than
  // 255 bytes.
  bool Add(const SSurface& surface);
  // A surface of one still layer showing the texture file name (below
  // "Data\Textures\"), everything else 0; false when the name is too long.
  bool AddTexture(const std::string& textureName);

  // The whole file; false with a reason when it would not fit the format's
  // 32-bit sizes.
  bool Build(std::vector<unsigned char>& out, std::string& error) const;
  // Builds and writes the file to a native path.
  bool WriteTo(const std::string& path, std::string& error) const;

  const std::vector<SSurface>& GetSurfaces() const { return m_surfaces; }

 private:
  std::vector<SSurface> m_surfaces;
};

// The OVSRF writer for tools and tests.
#include "engine/resources/SurfaceWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/resources/FileBytes.h"

namespace {

// Collects surfaces in memory and serialises them as an OVSRF file, with integers stored lowest
// byte first whatever the machine's byte order. Add and AddTexture turn away names that do not fit
// the format's single length byte, Build lays out the header and the records, and WriteTo writes
// the file only if Build succeeded.
void AppendInt(std::vector<unsigned char>& out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

size_t NameLength(const SSurfaceLayer& layer) {
  size_t length = 0;
  while (length < sizeof(layer.name) && layer.name[length]) ++length;
  return length;
}

}  // namespace

bool CSurfaceWriter::Add(const SSurface& surface) {
  // Both layers are checked whatever layerCount says, because Build writes both. A name filling
  // all 256 bytes without a terminator counts as 256 and is refused.
  for (const SSurfaceLayer& layer : surface.layers)
    if (NameLength(layer) > 255) return false;
  m_surfaces.push_back(surface);
  return true;
}

bool CSurfaceWriter::AddTexture(const std::string& textureName) {
  // Checked here because MakeDefaultSurfaceRecord would silently cut a longer name to 255
  // characters, which Add would then accept.
  if (textureName.size() > 255) return false;
  SSurface surface;
  MakeDefaultSurfaceRecord(textureName.c_str(), surface);
  return Add(surface);
}

bool CSurfaceWriter::Build(std::vector<unsigned char>& out, std::string& error) const {
  out.clear();
  AppendInt(out, 0);
  out.insert(out.end(), {'O', 'V', 'S', 'R', 'F'});
  AppendInt(out, kVersion);
  if (m_surfaces.size() > static_cast<size_t>(INT32_MAX)) {
    error = "too many surfaces";
    return false;
  }
  AppendInt(out, static_cast<int32_t>(m_surfaces.size()));
  for (const SSurface& surface : m_surfaces) {
    AppendInt(out, surface.layerCount);
    for (const SSurfaceLayer& layer : surface.layers) {
      AppendInt(out, layer.flags);
      const size_t length = NameLength(layer);
      out.push_back(static_cast<unsigned char>(length));
      out.insert(out.end(), layer.name, layer.name + length);
      for (int32_t v :
           {layer.frameCount, layer.frameTime, layer.wrap, layer.texEnv, layer.blendSrc, layer.blendDst})
        AppendInt(out, v);
    }
    if (out.size() > static_cast<size_t>(INT32_MAX)) {
      error = "the file would be larger than 2 GiB";
      return false;
    }
  }
  // Fills in the four bytes reserved at the start; the size includes them. One surface with a
  // five-letter name in its first layer takes 17 header bytes, 62 fixed bytes and 5 for the name,
  // so the file begins with 84, 0, 0, 0.
  const uint32_t size = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<unsigned char>(size >> (8 * i));
  return true;
}

bool CSurfaceWriter::WriteTo(const std::string& path, std::string& error) const {
  std::vector<unsigned char> bytes;
  if (!Build(bytes, error)) return false;
  return WriteBytesToFile(path, bytes, error);
}

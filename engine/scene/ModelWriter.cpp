// The OVMLF writer.
#include "engine/scene/ModelWriter.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/resources/FileBytes.h"
#include "shared/base/LittleEndian.h"

namespace {

using le::AppendU32;

// Turns a model held in vectors into one little-endian byte image and can store it as a file.
// Build first refuses shapes the layout cannot express, then computes the total size, because that
// number leads the file, and appends the fields and arrays in a fixed order. WriteTo runs Build
// and goes on to the file only when it succeeded.
void AppendFloat(std::vector<unsigned char>& out, float value) {
  le::AppendF32(out, value);
}

}  // namespace

bool CModelWriter::Build(const SModelData& model, std::vector<unsigned char>& out, std::string& error) {
  // The refusals below all come before the first append, so a failed Build leaves out empty.
  out.clear();
  if (model.frames.empty()) {
    error = "a model needs at least one frame of vertices";
    return false;
  }
  if (!model.animated && model.frames.size() != 1) {
    error = "a static model has exactly one frame";
    return false;
  }
  const size_t vertexCount = model.frames[0].size();
  for (const auto& frame : model.frames) {
    if (frame.size() != vertexCount) {
      error = "every frame must have the same number of vertices";
      return false;
    }
  }
  if (model.extra.size() % 8 != 0 || (!model.animated && !model.extra.empty())) {
    error = "the extra block holds whole 8-byte records of an animated model";
    return false;
  }
  // The 17 bytes are size 4, magic 5, version 4 and flags 4. Four counts add 16, or 28 with the
  // three animated fields. A static model with one face, three vertices, one material and three
  // texture coordinates takes 17 + 16 + 24 + 36 + 8 + 24 = 125 bytes.
  const uint64_t total = 17 + (model.animated ? 28 : 16) + 24ull * model.faces.size() +
                         12ull * vertexCount * model.frames.size() + 8ull * model.materials.size() +
                         8ull * model.texCoords.size() + model.extra.size();
  if (total > static_cast<uint64_t>(INT32_MAX)) {
    error = "the file would be larger than 2 GiB";
    return false;
  }

  AppendU32(out, static_cast<uint32_t>(total));
  out.insert(out.end(), CModel::kMagic, CModel::kMagic + 5);
  AppendU32(out, model.version);
  AppendU32(out, model.animated ? CModel::kAnimatedFlag : 0u);
  AppendU32(out, static_cast<uint32_t>(model.faces.size()));
  AppendU32(out, static_cast<uint32_t>(vertexCount));
  AppendU32(out, static_cast<uint32_t>(model.materials.size()));
  AppendU32(out, static_cast<uint32_t>(model.texCoords.size()));
  if (model.animated) {
    // Stored as a number of records, not bytes: 24 bytes of extra data are written as 3.
    AppendU32(out, static_cast<uint32_t>(model.extra.size() / 8));
    AppendU32(out, static_cast<uint32_t>(model.frames.size()));
    AppendFloat(out, model.framesPerSecond);
  }
  for (const SModelFace& face : model.faces) {
    for (uint32_t v : face.vertex) AppendU32(out, v);
    for (uint32_t t : face.texCoord) AppendU32(out, t);
  }
  // Frames follow each other without a count of their own, which is why they must all have the
  // same number of vertices.
  for (const auto& frame : model.frames) {
    for (const SVector3& p : frame) {
      AppendFloat(out, p.x);
      AppendFloat(out, p.y);
      AppendFloat(out, p.z);
    }
  }
  for (const SMaterialRange& range : model.materials) {
    AppendU32(out, range.first);
    AppendU32(out, range.count);
  }
  for (const SVector2& t : model.texCoords) {
    AppendFloat(out, t.x);
    AppendFloat(out, t.y);
  }
  out.insert(out.end(), model.extra.begin(), model.extra.end());
  return true;
}

bool CModelWriter::WriteTo(const SModelData& model, const std::string& path, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!Build(model, bytes, error)) return false;
  return WriteBytesToFile(path, bytes, error);
}

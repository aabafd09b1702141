#pragma once
// Writes OVMLF model files for tools and tests: the header, the counts and
// the arrays exactly as the model reader takes them. The writer checks only
// the shape of the data (every frame the same number of vertices, a static
// model one frame, whole records in the extra block); indices and material
// ranges are written as given, so damaged files can be made on purpose.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Math.h"
#include "engine/scene/Model.h"

struct SModelData {
  bool animated = false;
  float framesPerSecond = 0.0f;  // animated models only
  std::vector<SModelFace> faces;
  std::vector<std::vector<SVector3>> frames;  // one vertex list per frame; frame 0 first
  std::vector<SMaterialRange> materials;
  std::vector<SVector2> texCoords;
  std::vector<unsigned char> extra;  // animated models only, 8 bytes a record
  uint32_t version = CModel::kVersion;
};

class CModelWriter {
 public:
  // The whole file; false with a reason when the data has no valid shape or
  // would not fit the format's 32-bit sizes.
  static bool Build(const SModelData& model, std::vector<unsigned char>& out, std::string& error);
  // Builds and writes the file to a native path.
  static bool WriteTo(const SModelData& model, const std::string& path, std::string& error);
};

// The input as a TGA image read by the engine's loader; every accepted image
// is also written as TGA and read back unchanged.
#include "tests/fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  image_fuzz::Initialise("fuzz_image_tga");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  image_fuzz::Run(LoadTGA, "tga", data, size);

  // The writer's output of an accepted image reads back as the same pixels.
  const std::string path = image_fuzz::Folder() + "/input.tga";
  CImage image;
  if (LoadTGA(nullptr, nullptr, nullptr, path.c_str(), image)) {
    const std::string copy = image_fuzz::Folder() + "/copy.tga";
    CImage back;
    if (!SaveTGA(nullptr, nullptr, nullptr, copy.c_str(), image) ||
        !LoadTGA(nullptr, nullptr, nullptr, copy.c_str(), back) || back.GetBpp() != image.GetBpp() ||
        back.GetByteCount() != image.GetByteCount())
      abort();
    for (int32_t i = 0; i < image.GetByteCount(); ++i)
      if (back.GetPixels()[i] != image.GetPixels()[i]) abort();
  }
  return 0;
}

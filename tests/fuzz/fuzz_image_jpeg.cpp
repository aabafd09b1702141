// The input as a JPEG image read by the engine's loader, which reads it
// through its own data source on the file object.
#include "tests/fuzz/ImageFuzz.h"

namespace {

// True when a start-of-frame marker anywhere in the input names more than
// 4 M pixels: such pictures are legal but only make the run slow and large.
bool NamesAHugeFrame(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 9 <= size; ++i) {
    if (data[i] != 0xFF || data[i + 1] < 0xC0 || data[i + 1] > 0xCF) continue;
    if (data[i + 1] == 0xC4 || data[i + 1] == 0xC8 || data[i + 1] == 0xCC) continue;
    const uint64_t height = static_cast<uint64_t>(data[i + 5]) << 8 | data[i + 6];
    const uint64_t width = static_cast<uint64_t>(data[i + 7]) << 8 | data[i + 8];
    if (width * height > (1u << 22)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  image_fuzz::Initialise("fuzz_image_jpeg");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (NamesAHugeFrame(data, size)) return 0;
  image_fuzz::Run(LoadJPEG, "jpg", data, size);
  return 0;
}

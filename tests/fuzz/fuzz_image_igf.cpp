// The input as an OVIGF image read by the engine's loader.
#include "tests/fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  image_fuzz::Initialise("fuzz_image_igf");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  image_fuzz::Run(LoadOVIGF, "igf", data, size);
  return 0;
}

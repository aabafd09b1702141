// The input as a memory file of the engine-free file object: tokens, integers
// and numbers read to the end, then lines read to the end, plain and inverted.
#include <stdlib.h>

#include <cstdint>
#include <cstring>

#include "shared/catalogue/FileCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const int32_t length = static_cast<int32_t>(size);
  for (const bool inverted : {false, true}) {
    CPlainFile file;
    if (!file.Open("input", CFileCore::kModeRead, false, length, data)) abort();
    file.SetInverted(inverted);
    volatile float sink = 0;
    for (int k = 0; !file.IsAtEnd(); ++k) {
      const int32_t before = file.GetPosition();
      switch (k % 3) {
        case 0:
          if (std::strlen(file.ReadToken()) > 255) abort();
          break;
        case 1:
          sink = sink + static_cast<float>(file.ReadInt());
          break;
        default:
          sink = sink + file.ReadFloat();
          break;
      }
      if (file.GetPosition() <= before) abort();  // every call moves on
    }
    if (file.ReadToken()[0] != 0) abort();  // at the end the token is empty

    file.Seek(0, 0);
    while (!file.IsAtEnd()) {
      const int32_t before = file.GetPosition();
      if (std::strlen(file.ReadLine()) > 255) abort();
      if (file.GetPosition() <= before) abort();
    }
  }
  return 0;
}

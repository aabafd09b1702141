/*
 * Maps a key by its offset in the first matching row: with first 10 and firstCode 65, key 12 gives
 * 67.
 */
#include "os/Keys.h"

namespace os {

uint32_t VirtualKeyOf(const SKeyRange* table, size_t rows, int32_t key) {
  for (size_t i = 0; i < rows; ++i)
    if (key >= table[i].first && key <= table[i].last)
      return table[i].firstCode + static_cast<uint32_t>(key - table[i].first);
  return 0;
}

}  // namespace os

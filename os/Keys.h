#pragma once
// Key codes: the window's key-down events carry virtual-key codes (letters and
// digits are their upper-case characters, F1 is 0x70, F10 0x79). A backend
// maps its own key codes through a table of ranges, one row a run of keys
// whose codes follow each other.
#include <cstddef>
#include <cstdint>

namespace os {

struct SKeyRange {
  int32_t first;       // the backend's first key of the run
  int32_t last;        // and its last (the same for a single key)
  uint32_t firstCode;  // the virtual-key code of `first`
};

// The virtual-key code of a backend's key; 0 when no row holds it.
uint32_t VirtualKeyOf(const SKeyRange* table, size_t rows, int32_t key);

template <size_t N>
uint32_t VirtualKeyOf(const SKeyRange (&table)[N], int32_t key) {
  return VirtualKeyOf(table, N, key);
}

}  // namespace os

#pragma once
// The bytes of the fixed-size settings records, field by field, for tests
// that compare whole record files.
#include <cstdint>
#include <string>

// A little-endian int32 field.
inline std::string Int32(int32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return bytes;
}

// A 256-character text field: the text, then zeros.
inline std::string Path256(const std::string& path) {
  std::string bytes = path;
  bytes.resize(256, '\0');
  return bytes;
}

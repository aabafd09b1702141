#pragma once
// What the image codecs share: opening a file through the file manager (or
// directly without one), the format error, and little-endian fields.
#include <cstdint>

#include "engine/resources/File.h"

class CMessageManager;
class CMemoryManager;
class CFileManager;

namespace image_codec {

// The longest side of a picture any reader decodes: larger ones than any
// texture can hold are refused before their pixels are allocated.
constexpr int32_t kMaxSide = 8192;

bool OpenFile(CFile& file, CMessageManager* messages, CMemoryManager* memory, CFileManager* files,
              const char* path, int mode, bool throwOnError);

// "Incorrect %s file format" with the path, as an error.
void ReportBadFormat(CMessageManager* messages, const char* path);

inline int32_t GetInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetUInt16(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8);
}
inline void PutInt32(uint8_t* p, int32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
inline void PutUInt16(uint8_t* p, int32_t value) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace image_codec

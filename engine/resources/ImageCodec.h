#pragma once
// What the image codecs share: opening a file through the file manager (or
// directly without one), the format error, and little-endian fields.
#include <cstdint>

#include "engine/resources/File.h"
#include "shared/base/LittleEndian.h"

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
  return le::GetI32(p);
}
inline int32_t GetUInt16(const uint8_t* p) {
  return static_cast<int32_t>(le::GetU16(p));
}
inline void PutInt32(uint8_t* p, int32_t value) {
  le::PutI32(p, value);
}
inline void PutUInt16(uint8_t* p, int32_t value) {
  le::PutU16(p, static_cast<uint32_t>(value));
}

}  // namespace image_codec

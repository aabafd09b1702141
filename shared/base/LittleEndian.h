#pragma once
// 32-bit integers and floats as the file formats store them: four bytes,
// least significant first, whatever the machine's own order.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace le {

inline uint32_t GetU32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}
inline uint32_t GetU32(const char* bytes) {
  return GetU32(reinterpret_cast<const unsigned char*>(bytes));
}
inline int32_t GetI32(const unsigned char* bytes) {
  return static_cast<int32_t>(GetU32(bytes));
}
inline float GetF32(const unsigned char* bytes) {
  return std::bit_cast<float>(GetU32(bytes));
}
inline uint32_t GetU16(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8);
}

inline void PutU32(unsigned char* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}
inline void PutI32(unsigned char* bytes, int32_t value) {
  PutU32(bytes, static_cast<uint32_t>(value));
}
inline void PutU16(unsigned char* bytes, uint32_t value) {
  bytes[0] = static_cast<unsigned char>(value & 0xFFu);
  bytes[1] = static_cast<unsigned char>((value >> 8) & 0xFFu);
}

// Appends the four bytes of a value to a byte buffer (vector or string).
template <typename Buffer>
void AppendU32(Buffer& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<typename Buffer::value_type>((value >> (8 * i)) & 0xFFu));
}
template <typename Buffer>
void AppendI32(Buffer& out, int32_t value) {
  AppendU32(out, static_cast<uint32_t>(value));
}
template <typename Buffer>
void AppendF32(Buffer& out, float value) {
  AppendU32(out, std::bit_cast<uint32_t>(value));
}

// Overwrites four bytes of a byte string at offset (which must fit).
inline void SetU32(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFFu);
}

}  // namespace le

#pragma once
// Comparing names as the file system and the formats' names are compared:
// ASCII letters without regard to case, every other byte as it is, whatever
// the locale says.
#include <cstddef>
#include <string>
#include <string_view>

namespace ascii {

inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with its ASCII capitals made small.
inline std::string ToLowerAscii(std::string text) {
  for (char& c : text) c = LowerAscii(c);
  return text;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

inline bool StartsWithIgnoreCase(std::string_view value, std::string_view start) {
  return value.size() >= start.size() && EqualsIgnoreCase(value.substr(0, start.size()), start);
}

inline bool EndsWithIgnoreCase(std::string_view value, std::string_view ending) {
  return value.size() >= ending.size() &&
         EqualsIgnoreCase(value.substr(value.size() - ending.size()), ending);
}

}  // namespace ascii

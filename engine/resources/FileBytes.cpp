#include "engine/resources/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool WriteBytesToFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = std::string("cannot be created: ") + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    error = "could not be written completely";
    return false;
  }
  return true;
}

/*
 * Reads a file whole into a byte vector or a string, up to a size limit, and for text also checks
 * the line lengths before a caller parses it. Both public functions share one template, so they
 * open, limit and fail in the same way.
 */
#include "tools/ovtool/InputFiles.h"

#include <cstdio>

#include "os/InputFile.h"

namespace {

template <typename Buffer>
bool ReadWhole(const std::string& path, Buffer& out, size_t limit, std::string& error) {
  std::FILE* f = os::OpenInputFile(path, &error);
  if (!f) return false;
  out.clear();
  char chunk[65536];
  size_t n;
  bool tooLarge = false;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Tested before the chunk is added, so out does not grow past limit; a file of exactly limit
    // bytes is accepted.
    if (out.size() + n > limit) {
      tooLarge = true;
      break;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
  // fread returns 0 at the end and on an error alike, so the stream must be asked before it is
  // closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (tooLarge) {
    error = "is larger than " + std::to_string(limit) + " bytes";
    return false;
  }
  if (failed) {
    error = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace

bool ReadInputBytes(const std::string& path, std::vector<unsigned char>& bytes, std::string& error,
                    size_t limit) {
  return ReadWhole(path, bytes, limit, error);
}

bool ReadInputText(const std::string& path, std::string& text, std::string& error) {
  if (!ReadWhole(path, text, kMaxTextBytes, error)) return false;
  size_t line = 1;
  for (size_t start = 0; start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end - start > kMaxTextLine) {
      error =
          "line " + std::to_string(line) + " is longer than " + std::to_string(kMaxTextLine) + " characters";
      return false;
    }
    // After a last line without a newline, start becomes size + 1, which ends the loop.
    start = end + 1;
  }
  return true;
}

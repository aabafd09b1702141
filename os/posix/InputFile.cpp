/*
 * Opens files as C streams, accepting regular files only. Both public functions go through
 * OpenRegular, which checks the opened descriptor and not the path, so the file checked is the
 * file used. On failure they return null and, when error is given, set it to a phrase without the
 * path.
 */
#include "os/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {

namespace {

std::FILE* OpenRegular(const std::string& path, int flags, const char* mode, std::string* error) {
  // Without O_NONBLOCK, opening a pipe waits for the other end.
  const int descriptor = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    if (error) *error = std::string("cannot be opened: ") + std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error) *error = "is not a regular file";
    close(descriptor);
    return nullptr;
  }
  // Only the open needed the flag; the stream gets a blocking descriptor.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = fdopen(descriptor, mode);
  if (!stream) {
    if (error) *error = std::string("cannot be opened: ") + std::strerror(errno);
    // A failed fdopen leaves the descriptor with the caller.
    close(descriptor);
  }
  return stream;
}

}  // namespace

std::FILE* OpenInputFile(const std::string& path, std::string* error) {
  return OpenRegular(path, O_RDONLY, "rb", error);
}

std::FILE* OpenOutputFile(const std::string& path, bool append, std::string* error) {
  // A file is emptied only once it is known to be a regular one.
  std::FILE* stream =
      OpenRegular(path, O_WRONLY | O_CREAT | (append ? O_APPEND : 0), append ? "ab" : "wb", error);
  // fdopen does not truncate for "wb", so old contents last until this ftruncate.
  if (stream && !append && ftruncate(fileno(stream), 0) != 0) {
    if (error) *error = std::string("cannot be emptied: ") + std::strerror(errno);
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

}  // namespace os

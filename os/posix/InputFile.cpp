#include "os/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {

std::FILE* OpenInputFile(const std::string& path, std::string* error) {
  // Without O_NONBLOCK, opening a pipe waits for a writer.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = fdopen(descriptor, "rb");
  if (!stream) {
    if (error) *error = std::string("cannot be opened: ") + std::strerror(errno);
    close(descriptor);
  }
  return stream;
}

}  // namespace os

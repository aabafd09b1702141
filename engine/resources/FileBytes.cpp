/*
 * Passes a whole byte vector to the atomic writer in one call.
 */
#include "engine/resources/FileBytes.h"

#include "os/AtomicFile.h"

bool WriteBytesToFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
  return os::WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

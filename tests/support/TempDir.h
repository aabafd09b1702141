/*
 * Gives a test its own folder and turns names below it into path strings, which the two helpers
 * take to write fixture bytes and read results back.
 */
#pragma once
// A temporary folder for one test, removed with everything in it afterwards,
// and small helpers to write and read fixture files.
#include <filesystem>
#include <fstream>
#include <string>

#include "os/TemporaryFolder.h"

class CTempDir {
 public:
  CTempDir() : folder_("ovtest-"), path_(folder_.Path()) {}
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  // Declared before path_, because members are initialised in this order and path_ is taken from
  // it.
  os::CTemporaryFolder folder_;
  std::filesystem::path path_;
};

// Opening at the end makes tellg give the size. A file that cannot be opened reads as empty, just
// like an empty one.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::string();
  const std::streamoff size = in.tellg();
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

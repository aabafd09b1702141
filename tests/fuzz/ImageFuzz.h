#pragma once
// What the image fuzz targets share: the input written to a temporary file and
// read by one of the engine's image loaders, with exact-size storage (no
// memory manager) so that every read past a block is caught. A refused input
// must leave the image empty with its error line; an accepted one must hold
// pixels of a listed depth, every one of them readable, and survive a round
// trip through the engine's own format.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/resources/Image.h"
#include "os/TemporaryFolder.h"

namespace image_fuzz {

using FLoader = bool (*)(CMessageManager*, CMemoryManager*, CFileManager*, const char*, CImage&);

inline std::string& Folder() {
  static std::string folder;
  return folder;
}

inline void Initialise(const char* name) {
  Folder() = os::MakeTemporaryFolder((std::string(name) + "-").c_str());
  if (Folder().empty()) std::abort();
  std::atexit([] { os::RemoveFolderTree(Folder()); });
}

inline void Run(FLoader load, const char* extension, const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/input." + extension;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);

  // A fresh log for every input: the store counts this input's errors only.
  CMessageManager messages;
  messages.Initialise(Folder().c_str(), "fuzz");
  CImage image;
  const bool loaded = load(&messages, nullptr, nullptr, path.c_str(), image);
  const int errors = messages.GetCount();
  if (!loaded) {
    if (image.GetPixels() || image.GetWidth() || image.GetHeight()) abort();
    bool reported = false;
    for (int i = 0; i < errors; ++i) reported |= messages.GetKind(i) == CMessageManager::Error_;
    if (!reported) abort();
  } else {
    const int bpp = image.GetBpp();
    if ((bpp != 8 && bpp != 24 && bpp != 32) || image.GetWidth() <= 0 || image.GetHeight() <= 0) abort();
    const int64_t bytes = static_cast<int64_t>(image.GetWidth()) * image.GetHeight() * bpp / 8;
    if (!image.GetPixels() || image.GetByteCount() != bytes) abort();
    unsigned sum = 0;
    for (int64_t i = 0; i < bytes; ++i) sum += image.GetPixels()[i];
    if (sum == 0xFFFFFFFFu) std::printf(" ");  // keeps the reads

    const std::string copyPath = Folder() + "/copy.igf";
    if (!SaveOVIGF(&messages, nullptr, nullptr, copyPath.c_str(), image)) abort();
    CImage back;
    if (!LoadOVIGF(&messages, nullptr, nullptr, copyPath.c_str(), back)) abort();
    if (back.GetWidth() != image.GetWidth() || back.GetHeight() != image.GetHeight() || back.GetBpp() != bpp)
      abort();
    for (int64_t i = 0; i < bytes; ++i)
      if (back.GetPixels()[i] != image.GetPixels()[i]) abort();
  }
  messages.Shutdown();
}

}  // namespace image_fuzz

// The engine's own uncompressed image format "OVIGF": a 25-byte header (file
// size, magic, version 101, width, height, bits per pixel) and the pixels
// exactly as the image holds them, bottom row first.
#include <cstring>

#include "engine/core/Exceptions.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/Image.h"
#include "engine/resources/ImageCodec.h"

namespace {

constexpr int32_t kVersion = 101;
constexpr int32_t kHeaderSize = 13;      // size, magic, version
constexpr int32_t kFullHeaderSize = 25;  // and width, height, bpp
constexpr char kMagic[5] = {'O', 'V', 'I', 'G', 'F'};

}  // namespace

bool LoadOVIGF(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
               CImage& image) {
  using namespace image_codec;
  if (!path) path = "";
  CFile file;
  try {
    OpenFile(file, messages, memory, files, path, CFile::kModeRead, true);
    uint8_t header[kFullHeaderSize];
    file.Read(header, kHeaderSize);
    if (std::memcmp(header + 4, kMagic, sizeof(kMagic)) != 0 || GetInt32(header) != file.GetSize()) {
      ReportBadFormat(messages, path);
      image.Clear();
      return false;
    }
    if (GetInt32(header + 9) != kVersion) {
      if (messages) messages->Error("Incorrect %s format version, current is %d", path, kVersion);
      image.Clear();
      return false;
    }
    file.Read(header + kHeaderSize, kFullHeaderSize - kHeaderSize);
    const int32_t width = GetInt32(header + 13);
    const int32_t height = GetInt32(header + 17);
    const int32_t bpp = GetInt32(header + 21);
    // The pixels the header promises must be in the file before any are
    // allocated. Pixels are compared with what the file holds, so the size
    // is never multiplied out before it is known to be small.
    const bool depthListed = bpp == 8 || bpp == 24 || bpp == 32;
    const int64_t pixels = depthListed && width > 0 && height > 0 ? static_cast<int64_t>(width) * height : 0;
    const int64_t held = depthListed ? (file.GetSize() - kFullHeaderSize) / (bpp / 8) : 0;
    if (pixels <= 0 || pixels > held) {
      ReportBadFormat(messages, path);
      image.Clear();
      return false;
    }
    const int64_t bytes = pixels * (bpp / 8);
    image.Allocate(messages, memory, width, height, bpp);
    file.Read(image.GetPixels(), static_cast<int32_t>(bytes));
    return true;
  } catch (const SFileErrorExceptionStruct& error) {
    if (messages) messages->Error("%s", error.message);
    image.Clear();
    return false;
  }
}

bool SaveOVIGF(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
               const CImage& image) {
  using namespace image_codec;
  if (!path) path = "";
  if (!image.GetPixels()) {
    if (messages) messages->Error("Failed to save %s", path);
    return false;
  }
  CFile file;
  try {
    OpenFile(file, messages, memory, files, path, CFile::kModeWriteRaw, true);
    uint8_t header[kFullHeaderSize];
    PutInt32(header, 0);  // the size, written again at the end
    std::memcpy(header + 4, kMagic, sizeof(kMagic));
    PutInt32(header + 9, kVersion);
    PutInt32(header + 13, image.GetWidth());
    PutInt32(header + 17, image.GetHeight());
    PutInt32(header + 21, image.GetBpp());
    file.Write(header, kFullHeaderSize);
    file.Write(image.GetPixels(), image.GetByteCount());
    PutInt32(header, file.GetPosition());
    file.Seek(0, 0);
    file.Write(header, kHeaderSize);
    return file.Close();
  } catch (const SFileErrorExceptionStruct& error) {
    if (messages) messages->Error("%s", error.message);
    return false;
  }
}

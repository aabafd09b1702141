// TGA images: colour-mapped (read as grey values), true colour and grey, each
// plain or run-length encoded, with 8, 16, 24 or 32 bits per pixel and either
// origin. Written as colour-mapped grey (8 bits) or true colour, top row first.
#include <climits>
#include <cstring>
#include <memory>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/Image.h"
#include "engine/resources/ImageCodec.h"

namespace {

constexpr int kHeaderSize = 18;
constexpr uint8_t kTopLeftOrigin = 0x20;

// A block borrowed from the memory manager (a pool block when one is free)
// for the time of one load.
class CScratch {
 public:
  CScratch(CMemoryManager* memory, int32_t size) : m_memory(memory) {
    if (size < 1) size = 1;
    m_data = static_cast<uint8_t*>(memory ? memory->Allocate(size, true)
                                          : ::operator new(static_cast<size_t>(size)));
  }
  ~CScratch() {
    if (m_memory)
      m_memory->Free(m_data);
    else
      ::operator delete(m_data);
  }
  CScratch(const CScratch&) = delete;
  CScratch& operator=(const CScratch&) = delete;
  uint8_t* Data() const { return m_data; }

 private:
  CMemoryManager* m_memory;
  uint8_t* m_data;
};

bool IsKnownImageType(int type) {
  return type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
}

// Run-length decodes count pixels of size bytes each from in (length bytes)
// into out. A packet that would run past the image is cut at its end; false
// when the data ends before the image is complete.
bool DecodeRunLength(const uint8_t* in, int64_t length, uint8_t* out, int64_t count, int size) {
  int64_t at = 0;
  int64_t done = 0;
  while (done < count) {
    if (at >= length) return false;
    const uint8_t t = in[at++];
    int64_t n = (t & 0x7F) + 1;
    if (n > count - done) n = count - done;
    if (t & 0x80) {
      if (at + size > length) return false;
      for (int64_t i = 0; i < n; ++i)
        std::memcpy(out + (done + i) * size, in + at, static_cast<size_t>(size));
      at += size;
    } else {
      if (at + n * size > length) return false;
      std::memcpy(out + done * size, in + at, static_cast<size_t>(n * size));
      at += n * size;
    }
    done += n;
  }
  return true;
}

// One source pixel in the image's channel order.
void ConvertPixel(const uint8_t* in, int sourceBpp, uint8_t* out) {
  switch (sourceBpp) {
    case 8:
      out[0] = in[0];
      break;
    case 16: {
      const int v = in[0] | in[1] << 8;
      out[0] = static_cast<uint8_t>(((v >> 10) & 31) * 8);
      out[1] = static_cast<uint8_t>(((v >> 5) & 31) * 8);
      out[2] = static_cast<uint8_t>((v & 31) * 8);
      out[3] = (v & 0x8000) ? 255 : 0;
      break;
    }
    case 24:
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      break;
    default:
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
      break;
  }
}

bool Refuse(CMessageManager* messages, const char* path, CImage& image) {
  image_codec::ReportBadFormat(messages, path);
  image.Clear();
  return false;
}

}  // namespace

bool LoadTGA(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
             CImage& image) {
  using namespace image_codec;
  if (!path) path = "";
  CFile file;
  try {
    OpenFile(file, messages, memory, files, path, CFile::kModeRead, true);
    uint8_t header[kHeaderSize];
    file.Read(header, kHeaderSize);
    const int idLength = header[0];
    const int imageType = header[2];
    const int mapLength = GetUInt16(header + 5);
    const int mapEntryBits = header[7];
    const int32_t width = GetUInt16(header + 12);
    const int32_t height = GetUInt16(header + 14);
    const int sourceBpp = header[16];
    const uint8_t descriptor = header[17];
    if (!IsKnownImageType(imageType) || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        (sourceBpp != 8 && sourceBpp != 16 && sourceBpp != 24 && sourceBpp != 32))
      return Refuse(messages, path, image);

    // The id field and any palette are skipped (8-bit data stays grey values);
    // a palette entry takes whole bytes.
    const int64_t skip = idLength + static_cast<int64_t>(mapLength) * ((mapEntryBits + 7) / 8);
    if (skip > file.GetSize() - kHeaderSize) return Refuse(messages, path, image);
    file.Seek(2, static_cast<int32_t>(skip));
    const int64_t dataLength = file.GetSize() - kHeaderSize - skip;

    // The pixels the header promises must be in the file before anything
    // is allocated: all of them when plain, 128 to a packet when encoded.
    const int sourceSize = sourceBpp / 8;
    const int64_t count = static_cast<int64_t>(width) * height;
    const bool encoded = (imageType & 8) != 0;
    const int64_t mostPixels =
        encoded ? (dataLength + sourceSize) / (sourceSize + 1) * 128 : dataLength / sourceSize;
    const int32_t bpp = sourceBpp == 16 ? 32 : sourceBpp;
    const int outSize = bpp / 8;
    if (count > mostPixels || count * (outSize > sourceSize ? outSize : sourceSize) > INT32_MAX)
      return Refuse(messages, path, image);

    CScratch data(memory, static_cast<int32_t>(dataLength));
    file.Read(data.Data(), static_cast<int32_t>(dataLength));
    const uint8_t* source = data.Data();
    std::unique_ptr<CScratch> decoded;
    if (encoded) {
      decoded = std::make_unique<CScratch>(memory, static_cast<int32_t>(count * sourceSize));
      if (!DecodeRunLength(data.Data(), dataLength, decoded->Data(), count, sourceSize))
        return Refuse(messages, path, image);
      source = decoded->Data();
    }

    image.Allocate(messages, memory, width, height, bpp);
    // Rows come top row first with a top-left origin, bottom row first
    // otherwise; the image always ends bottom row first.
    const bool topFirst = (descriptor & kTopLeftOrigin) != 0;
    for (int32_t row = 0; row < height; ++row) {
      const int32_t target = topFirst ? height - 1 - row : row;
      const uint8_t* in = source + static_cast<int64_t>(row) * width * sourceSize;
      uint8_t* out = image.GetPixels() + static_cast<int64_t>(target) * width * outSize;
      for (int32_t x = 0; x < width; ++x, in += sourceSize, out += outSize) ConvertPixel(in, sourceBpp, out);
    }
    return true;
  } catch (const SFileErrorExceptionStruct& error) {
    if (messages) messages->Error("%s", error.message);
    image.Clear();
    return false;
  }
}

bool SaveTGA(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
             const CImage& image) {
  using namespace image_codec;
  if (!path) path = "";
  const int32_t width = image.GetWidth();
  const int32_t height = image.GetHeight();
  const int32_t bpp = image.GetBpp();
  if (!image.GetPixels() || width > 65535 || height > 65535) {
    if (messages) messages->Error("Failed to save %s", path);
    return false;
  }
  CFile file;
  try {
    OpenFile(file, messages, memory, files, path, CFile::kModeWriteRaw, true);
    const bool grey = bpp == 8;
    uint8_t header[kHeaderSize] = {0};
    header[1] = grey ? 1 : 0;
    header[2] = grey ? 1 : 2;
    PutUInt16(header + 5, grey ? 256 : 0);
    header[7] = grey ? 24 : 0;
    PutUInt16(header + 12, width);
    PutUInt16(header + 14, height);
    header[16] = static_cast<uint8_t>(bpp);
    header[17] = kTopLeftOrigin;
    file.Write(header, kHeaderSize);
    if (grey) {
      uint8_t palette[768];
      for (int i = 0; i < 256; ++i)
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
      file.Write(palette, sizeof(palette));
    }
    const int size = bpp / 8;
    const int32_t rowBytes = width * size;
    CScratch row(memory, rowBytes);
    for (int32_t r = height - 1; r >= 0; --r) {
      const uint8_t* in = image.GetPixels() + static_cast<int64_t>(r) * rowBytes;
      uint8_t* out = row.Data();
      std::memcpy(out, in, static_cast<size_t>(rowBytes));
      if (!grey)
        for (int32_t x = 0; x < width; ++x) {
          out[x * size] = in[x * size + 2];
          out[x * size + 2] = in[x * size];
        }
      file.Write(out, rowBytes);
    }
    return file.Close();
  } catch (const SFileErrorExceptionStruct& error) {
    if (messages) messages->Error("%s", error.message);
    return false;
  }
}

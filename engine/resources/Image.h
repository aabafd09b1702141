#pragma once
// The one in-memory picture of the engine and its file codecs: the engine's
// own uncompressed format (OVIGF), TGA and JPEG. Pixels are stored bottom row
// first (OpenGL's order), each row directly behind the previous one, channels
// R, G, B (, A); 8-bit images hold grey or alpha values.
#include <cstdint>

class CMessageManager;
class CMemoryManager;
class CFileManager;

class CImage {
 public:
  static constexpr int kFilterBilinear = 1;  // Resize: bilinear, 8-bit fixed point
  static constexpr int kFilterBox = 3;       // Resize: 2 x 2 box halving

  CImage() = default;
  // The pixels go back to the memory manager they came from.
  ~CImage() { Clear(); }
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Keeps the pixels when a block of the same width, height and bpp exists;
  // otherwise frees them, stores the new values and, for 8, 24 or 32 bits,
  // allocates width * height * bpp / 8 bytes (contents undefined; a pool
  // block when one is free). False, with the image cleared, for a negative
  // size or one whose byte count does not fit an int32.
  bool Allocate(CMessageManager* messages, CMemoryManager* memory, int32_t width, int32_t height,
                int32_t bpp);
  // Allocate like other, then copy its pixels. Copying an image onto itself
  // does nothing.
  bool CopyFrom(CMessageManager* messages, CMemoryManager* memory, const CImage& other);
  // Frees the pixels; width, height and bpp become 0.
  void Clear();
  // The picture shown for a missing texture: 32 x 32, 24 bits, a two-by-two
  // checker of 16 x 16 squares, (255, 255, 128) where row and column are both
  // below 16 or both at least 16, (0, 0, 0) elsewhere.
  void MakeDefault(CMessageManager* messages, CMemoryManager* memory);

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t GetBpp() const { return m_bpp; }
  uint8_t* GetPixels() { return m_pixels; }
  const uint8_t* GetPixels() const { return m_pixels; }
  // Bytes held: width * height * bpp / 8, or 0 without pixels.
  int32_t GetByteCount() const;
  // GL_LUMINANCE for 8 bits, GL_RGB for 24, GL_RGBA for 32, 0 otherwise.
  uint32_t GetGLFormat() const;
  CMessageManager* GetMessages() const { return m_messages; }
  CMemoryManager* GetMemory() const { return m_memory; }

  // The conversions below write into target, or work in place when target is
  // none (or this image). A target takes this image's managers. Each returns
  // false, leaving both images unchanged, when this image has no pixels or
  // an argument is not one the conversion knows.

  // 8, 24 or 32 bits, per pixel: 8 -> 24 (g, g, g); 8 -> 32 (255, 255, 255, g);
  // 24 -> 8 trunc((r + g + b) * 0.33333334); 24 -> 32 (r, g, b, 255);
  // 32 -> 8 the alpha; 32 -> 24 (r, g, b); the same depth is a plain copy.
  bool ConvertBpp(int32_t newBpp, CImage* target = nullptr);
  // Exchanges the first and third channel of every pixel (24 and 32 bits);
  // 8-bit images are left as they are.
  bool SwapRedBlue(CImage* target = nullptr);
  // Row r becomes row height - 1 - r.
  bool FlipVertical(CImage* target = nullptr);
  // The same size copies the pixels unchanged. Otherwise kFilterBilinear
  // scales to newWidth x newHeight and kFilterBox halves both sizes (at least
  // 1), whatever size is asked for.
  bool Resize(int32_t newWidth, int32_t newHeight, int filter, CImage* target = nullptr);

 private:
  // Moves other's pixels and sizes into this image (other ends cleared).
  void TakeFrom(CImage& other);

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_bpp = 0;
  uint8_t* m_pixels = nullptr;
};

// The codecs. Each reads or writes the file named by path through the file
// manager (a pack entry first, then a loose file; relative names lie below
// the program's folder), reports its own failures as errors and returns false;
// a loader that fails leaves the image cleared. With no file manager the
// path is opened directly as a loose file.
//
// Refused as "Incorrect %s file format": a wrong magic or size field, a depth
// the format does not list, a size of 0, and a header whose pixels do not fit
// the file or would not fit an int32 byte count. OVIGF versions other than 101
// are refused as "Incorrect %s format version, current is %d".
bool LoadOVIGF(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
               CImage& image);
bool SaveOVIGF(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
               const CImage& image);
// Image types 1, 2, 3 and their run-length forms 9, 10, 11; 8, 16, 24 or 32
// bits; either origin. 16-bit pixels become 32-bit ones; 8-bit data stays grey
// (a palette is skipped, not applied).
bool LoadTGA(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
             CImage& image);
// 8-bit images as colour-mapped with a grey palette, 24 and 32 bits as true
// colour; top row first.
bool SaveTGA(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
             const CImage& image);
// Grey or colour baseline and progressive JPEG; a file that ends early ends
// with an end-of-image marker supplied by the reader.
bool LoadJPEG(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
              CImage& image);
// Quality 85; 8-bit images as grey, anything else as 24-bit colour. The path
// is opened with the C library relative to the current folder (no folders are
// created, the file manager is not used); a failure is "Failed to save %s".
bool SaveJPEG(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
              const CImage& image);

// Picks the writer by the last three characters of path, ignoring case:
// "igf", "tga" or "jpg"; a path shorter than four characters counts as "igf";
// any other extension writes nothing and reports success.
bool SaveImageFile(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
                   const CImage& image);

// The in-memory picture: storage, the default checker and the pixel
// conversions the codecs and the texture upload need.
#include "engine/resources/Image.h"

#include <GL/gl.h>

#include <cstring>
#include <new>

#include "engine/core/MemoryManager.h"

namespace {

bool HasPixelStorage(int32_t bpp) {
  return bpp == 8 || bpp == 24 || bpp == 32;
}

// width * height * bpp / 8, or -1 when it is negative or does not fit an int32.
int64_t ByteCountOf(int32_t width, int32_t height, int32_t bpp) {
  if (width < 0 || height < 0 || bpp < 0) return -1;
  // The product of two int32 values fits int64, and the cap keeps the product with bpp inside it
  // too: 32768 x 65536 is 2^31 pixels, one too many, and gives -1.
  const int64_t pixels = static_cast<int64_t>(width) * height;
  if (pixels > INT32_MAX) return -1;
  const int64_t bytes = pixels * bpp / 8;
  return bytes > INT32_MAX ? -1 : bytes;
}

void* AllocateBlock(CMemoryManager* memory, int32_t size) {
  if (memory) return memory->Allocate(size, true);
  return ::operator new(static_cast<size_t>(size));
}

void FreeBlock(CMemoryManager* memory, void* block) {
  if (!block) return;
  if (memory)
    memory->Free(block);
  else
    ::operator delete(block);
}

}  // namespace

bool CImage::Allocate(CMessageManager* messages, CMemoryManager* memory, int32_t width, int32_t height,
                      int32_t bpp) {
  const int64_t bytes = ByteCountOf(width, height, bpp);
  // A block is reused only under the same manager, because m_memory must stay the one that will
  // free it. The old pixel values remain in it.
  if (m_pixels && memory == m_memory && width == m_width && height == m_height && bpp == m_bpp && bytes > 0) {
    m_messages = messages;
    return true;
  }
  // Clear frees through m_memory, so it has to run before the new manager is stored.
  Clear();
  m_messages = messages;
  m_memory = memory;
  if (bytes < 0) return false;
  m_width = width;
  m_height = height;
  m_bpp = bpp;
  // A size of 0 or another depth still returns true with m_pixels null, so success alone does not
  // promise pixels.
  if (HasPixelStorage(bpp) && bytes > 0)
    m_pixels = static_cast<uint8_t*>(AllocateBlock(memory, static_cast<int32_t>(bytes)));
  return true;
}

bool CImage::CopyFrom(CMessageManager* messages, CMemoryManager* memory, const CImage& other) {
  if (&other == this) return true;
  if (!Allocate(messages, memory, other.m_width, other.m_height, other.m_bpp)) return false;
  if (m_pixels && other.m_pixels) std::memcpy(m_pixels, other.m_pixels, static_cast<size_t>(GetByteCount()));
  return true;
}

void CImage::Clear() {
  FreeBlock(m_memory, m_pixels);
  m_pixels = nullptr;
  m_width = 0;
  m_height = 0;
  m_bpp = 0;
}

void CImage::MakeDefault(CMessageManager* messages, CMemoryManager* memory) {
  Allocate(messages, memory, 32, 32, 24);
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 32; ++column) {
      uint8_t* p = m_pixels + (row * 32 + column) * 3;
      // Comparing the two tests gives the checker: (0, 0) is true == true and lit, (0, 16) is true
      // == false and black, (16, 16) is false == false and lit.
      const bool lit = (row < 16) == (column < 16);
      p[0] = lit ? 255 : 0;
      p[1] = lit ? 255 : 0;
      p[2] = lit ? 128 : 0;
    }
  }
}

int32_t CImage::GetByteCount() const {
  if (!m_pixels) return 0;
  return static_cast<int32_t>(ByteCountOf(m_width, m_height, m_bpp));
}

uint32_t CImage::GetGLFormat() const {
  switch (m_bpp) {
    case 8:
      return GL_LUMINANCE;
    case 24:
      return GL_RGB;
    case 32:
      return GL_RGBA;
    default:
      return 0;
  }
}

void CImage::TakeFrom(CImage& other) {
  if (&other == this) return;
  Clear();
  m_messages = other.m_messages;
  m_memory = other.m_memory;
  m_width = other.m_width;
  m_height = other.m_height;
  m_bpp = other.m_bpp;
  m_pixels = other.m_pixels;
  // Without this, the Clear below would free the block this image has just taken over.
  other.m_pixels = nullptr;
  other.Clear();
}

bool CImage::ConvertBpp(int32_t newBpp, CImage* target) {
  if (!m_pixels || !HasPixelStorage(newBpp)) return false;
  // The work goes into a separate image, since the pixel size may change and a failed allocation
  // must leave source and target as they were.
  CImage result;
  if (!result.Allocate(m_messages, m_memory, m_width, m_height, newBpp)) return false;
  const int64_t count = static_cast<int64_t>(m_width) * m_height;
  const int inStep = m_bpp / 8;
  const int outStep = newBpp / 8;
  const uint8_t* in = m_pixels;
  uint8_t* out = result.m_pixels;
  if (newBpp == m_bpp) {
    std::memcpy(out, in, static_cast<size_t>(GetByteCount()));
  } else {
    for (int64_t i = 0; i < count; ++i, in += inStep, out += outStep) {
      if (m_bpp == 8) {
        // A grey image becomes grey colour, or a white alpha mask.
        out[0] = newBpp == 24 ? in[0] : 255;
        out[1] = newBpp == 24 ? in[0] : 255;
        out[2] = newBpp == 24 ? in[0] : 255;
        if (newBpp == 32) out[3] = in[0];
      } else if (newBpp == 8) {
        // From 32 bits the alpha is taken as it is; from 24 the colour is averaged and truncated:
        // (10, 20, 31) sums to 61, a third is 20.33, stored as 20.
        out[0] = m_bpp == 32 ? in[3]
                             : static_cast<uint8_t>(static_cast<float>(in[0] + in[1] + in[2]) * 0.33333334f);
      } else {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        if (newBpp == 32) out[3] = 255;
      }
    }
  }
  (target ? *target : *this).TakeFrom(result);
  return true;
}

bool CImage::SwapRedBlue(CImage* target) {
  if (!m_pixels) return false;
  CImage* out = target ? target : this;
  // The copy comes before the depth test, so an 8-bit image still reaches the target.
  if (out != this && !out->CopyFrom(m_messages, m_memory, *this)) return false;
  if (m_bpp == 8) return true;
  const int step = m_bpp / 8;
  const int64_t count = static_cast<int64_t>(m_width) * m_height;
  uint8_t* p = out->m_pixels;
  for (int64_t i = 0; i < count; ++i, p += step) {
    const uint8_t red = p[0];
    p[0] = p[2];
    p[2] = red;
  }
  return true;
}

bool CImage::FlipVertical(CImage* target) {
  if (!m_pixels) return false;
  CImage* out = target ? target : this;
  const size_t rowBytes = static_cast<size_t>(m_width) * static_cast<size_t>(m_bpp / 8);
  if (out == this) {
    // Rows are exchanged pairwise through a block of one row.
    if (m_height < 2 || rowBytes == 0) return true;
    uint8_t* row = static_cast<uint8_t*>(AllocateBlock(m_memory, static_cast<int32_t>(rowBytes)));
    // Stopping at half the height keeps a pair from being swapped back; with 5 rows, 0 and 4 then
    // 1 and 3 change places and row 2 stays.
    for (int32_t r = 0; r < m_height / 2; ++r) {
      uint8_t* a = m_pixels + static_cast<size_t>(r) * rowBytes;
      uint8_t* b = m_pixels + static_cast<size_t>(m_height - 1 - r) * rowBytes;
      std::memcpy(row, a, rowBytes);
      std::memcpy(a, b, rowBytes);
      std::memcpy(b, row, rowBytes);
    }
    FreeBlock(m_memory, row);
    return true;
  }
  if (!out->Allocate(m_messages, m_memory, m_width, m_height, m_bpp)) return false;
  for (int32_t r = 0; r < m_height; ++r)
    std::memcpy(out->m_pixels + static_cast<size_t>(m_height - 1 - r) * rowBytes,
                m_pixels + static_cast<size_t>(r) * rowBytes, rowBytes);
  return true;
}

bool CImage::Resize(int32_t newWidth, int32_t newHeight, int filter, CImage* target) {
  if (!m_pixels) return false;
  // Checked before the filter, so an unchanged size succeeds with any filter number, and
  // kFilterBox does not halve then.
  if (newWidth == m_width && newHeight == m_height) {
    if (target && target != this) return target->CopyFrom(m_messages, m_memory, *this);
    return true;
  }
  if (filter != kFilterBilinear && filter != kFilterBox) return false;
  const int channels = m_bpp / 8;
  const int32_t w = m_width;
  const int32_t h = m_height;
  // Reads one channel of the source. Only the upper bounds are clamped, as the loops below never
  // pass a negative coordinate.
  auto at = [&](int32_t x, int32_t y, int c) -> int {
    // A neighbour beyond the last column or row is taken from the edge.
    if (x > w - 1) x = w - 1;
    if (y > h - 1) y = h - 1;
    return m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
                        static_cast<size_t>(channels) +
                    static_cast<size_t>(c)];
  };

  CImage result;
  if (filter == kFilterBilinear) {
    if (newWidth < 1 || newHeight < 1) return false;
    if (!result.Allocate(m_messages, m_memory, newWidth, newHeight, m_bpp)) return false;
    uint8_t* out = result.m_pixels;
    for (int32_t y = 0; y < newHeight; ++y) {
      int64_t sy = 0;
      if (newHeight > 1) {
        // Source position in 1/256 of a row, with the first and last rows lined up. From 4 rows to
        // 7, y = 3 gives 3 * 3 * 256 / 6 = 384: row 1 with fraction 128, halfway to row 2. The
        // last row gives 768, stepped back to 767: row 2, fraction 255.
        sy = static_cast<int64_t>(y) * (h - 1) * 256 / (newHeight - 1);
        // The last row stays just inside the source; a source one row high
        // has nothing below row 0 to step back to.
        if (y == newHeight - 1 && sy > 0) sy -= 1;
      }
      const int32_t y0 = static_cast<int32_t>(sy / 256);
      const int fy = static_cast<int>(sy % 256);
      for (int32_t x = 0; x < newWidth; ++x) {
        // Columns are not stepped back: the last one lands on w - 1 with fraction 0, so the
        // clamped neighbour has no weight. A new width of 1 samples column 0, which avoids
        // dividing by 0.
        const int64_t sx = newWidth > 1 ? static_cast<int64_t>(x) * (w - 1) * 256 / (newWidth - 1) : 0;
        const int32_t x0 = static_cast<int32_t>(sx / 256);
        const int fx = static_cast<int>(sx % 256);
        for (int c = 0; c < channels; ++c) {
          // The four weights sum to 256 * 256, which the shift by 16 removes, so the value stays
          // within 0 to 255. With fy = 0 and fx = 128, neighbours 100 and 200 give 9830400 >> 16 =
          // 150.
          const int value = (fy * (at(x0 + 1, y0 + 1, c) * fx + at(x0, y0 + 1, c) * (256 - fx)) +
                             at(x0 + 1, y0, c) * (256 - fy) * fx + at(x0, y0, c) * (256 - fy) * (256 - fx)) >>
                            16;
          *out++ = static_cast<uint8_t>(value);
        }
      }
    }
  } else {
    // An odd last column or row is dropped: 5 wide becomes 2 and reads columns 0 to 3.
    const int32_t halfWidth = w / 2 > 0 ? w / 2 : 1;
    const int32_t halfHeight = h / 2 > 0 ? h / 2 : 1;
    if (!result.Allocate(m_messages, m_memory, halfWidth, halfHeight, m_bpp)) return false;
    uint8_t* out = result.m_pixels;
    for (int32_t y = 0; y < halfHeight; ++y) {
      const int32_t y0 = 2 * y;
      const int32_t y1 = h > 1 ? y0 + 1 : y0;  // one row high: c = a, d = b
      for (int32_t x = 0; x < halfWidth; ++x) {
        const int32_t x0 = 2 * x;
        const int32_t x1 = w > 1 ? x0 + 1 : x0;  // one pixel wide: b = a, d = c
        // Adding 2 before the shift rounds to nearest: 10, 11, 11, 11 sum to 43, and 45 >> 2 is 11
        // where 43 >> 2 would be 10.
        for (int c = 0; c < channels; ++c)
          *out++ =
              static_cast<uint8_t>((at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c) + 2) >> 2);
      }
    }
  }
  (target ? *target : *this).TakeFrom(result);
  return true;
}

// Texture objects: the upload at the nearest power of two under the driver's
// maximum size, both ways of building mipmaps, and the real OpenGL calls.
#include "engine/resources/Texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/render/OpenGLSubsystem.h"
#include "engine/resources/Image.h"

namespace {

// Each call goes straight to the current OpenGL context. The parameter and upload calls act on
// whichever texture was bound last, so BindTexture has to come before them.
class COpenGLTextureCalls final : public CTextureCalls {
 public:
  uint32_t GenTexture() override {
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
  }
  void DeleteTexture(uint32_t name) override {
    const GLuint texture = name;
    glDeleteTextures(1, &texture);
  }
  void BindTexture(uint32_t name) override { glBindTexture(GL_TEXTURE_2D, name); }
  void TexParameteri(uint32_t parameter, int32_t value) override {
    glTexParameteri(GL_TEXTURE_2D, parameter, value);
  }
  void TexParameterf(uint32_t parameter, float value) override {
    glTexParameterf(GL_TEXTURE_2D, parameter, value);
  }
  void TexImage2D(int32_t level, int32_t internalFormat, int32_t width, int32_t height, uint32_t format,
                  const void* pixels) override {
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  }
  void TexEnvMode(int32_t mode) override { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode); }
  void Enable(uint32_t capability) override { glEnable(capability); }
  void Disable(uint32_t capability) override { glDisable(capability); }
  void BlendFunc(uint32_t source, uint32_t destination) override { glBlendFunc(source, destination); }
};

}  // namespace

// The one shared object is built on the first call and serves each texture that was given no calls
// of its own.
CTextureCalls& GetTextureCalls() {
  static COpenGLTextureCalls calls;
  return calls;
}

int32_t CTexture::NearestPowerOfTwo(int32_t size, int32_t maximum) {
  // The largest power of two the driver takes: a maximum that is not a power
  // of two itself is rounded down, since such a size cannot be uploaded.
  int32_t cap = 1;
  while (cap <= maximum / 2) cap *= 2;
  if (size <= 1) return 1;
  // 64 bits, because a size above 2^30 doubles b to 2^31, which an int32_t cannot hold.
  int64_t b = 1;
  while (b < size) b *= 2;
  const int64_t half = b / 2;
  // Size 90 lies between 64 and 128 and is 26 from the lower, 38 from the upper, so 64 wins; size
  // 100 gives 128. The strict comparison sends ties up.
  const int64_t nearest = (size - half < b - size) ? half : b;
  return nearest > cap ? cap : static_cast<int32_t>(nearest);
}

CTextureCalls& CTexture::Calls() const {
  return m_calls ? *m_calls : GetTextureCalls();
}

bool CTexture::Create(CMessageManager* messages, CMemoryManager* memory, COpenGLSubsystem* gl,
                      const CImage& image, bool mipmaps, CTextureCalls* calls) {
  // Must come before the fields are replaced: the old name has to go back through the calls that
  // made it.
  Delete();
  m_messages = messages;
  m_memory = memory;
  m_gl = gl;
  m_calls = calls;
  m_released = false;
  CTextureCalls& c = Calls();
  m_name = c.GenTexture();
  c.BindTexture(m_name);
  c.TexParameteri(GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  c.TexParameteri(GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  const int32_t bytesPerPixel = image.GetBpp() / 8;
  // Checked only after the name exists, so a refused image still leaves a bound, empty object that
  // Delete gives back.
  if (image.GetWidth() <= 0 || image.GetHeight() <= 0 || !image.GetPixels() || image.GetGLFormat() == 0u)
    return false;

  // Without the subsystem the limit is unknown, and 1 reduces the upload to 1 x 1.
  const int32_t maximum = gl ? gl->GetMaxTextureSize() : 1;
  int32_t width = NearestPowerOfTwo(image.GetWidth(), maximum);
  int32_t height = NearestPowerOfTwo(image.GetHeight(), maximum);
  CImage level;
  // The resizing works on a copy, since the caller's image is const.
  level.CopyFrom(messages, memory, image);
  level.Resize(width, height, CImage::kFilterBilinear, nullptr);
  if (level.GetWidth() != width || level.GetHeight() != height || !level.GetPixels()) {
    level.Clear();
    return false;
  }

  const bool driverMipmaps = gl && gl->HasGenerateMipmap();
  // Set before the level 0 upload, because that upload is what makes the driver build the smaller
  // levels.
  if (driverMipmaps) c.TexParameteri(GL_GENERATE_MIPMAP_SGIS, 1);
  const uint32_t format = image.GetGLFormat();
  // OpenGL 1.1 accepts a component count from 1 to 4 as the internal format, so 24 bits per pixel
  // pass 3.
  c.TexImage2D(0, bytesPerPixel, width, height, format, level.GetPixels());
  m_width = width;
  m_height = height;

  // Without the driver's mipmaps the chain is built here, each level the box
  // halving of the one before, down to 1 x 1.
  if (mipmaps && !driverMipmaps) {
    // A side that has reached 1 stays there while the other goes on halving: 8 x 2 gives 4 x 1, 2
    // x 1 and 1 x 1 as levels 1 to 3.
    for (int32_t number = 1; width > 1 || height > 1; ++number) {
      if (width > 1) width /= 2;
      if (height > 1) height /= 2;
      level.Resize(width, height, CImage::kFilterBox, nullptr);
      if (level.GetWidth() != width || level.GetHeight() != height || !level.GetPixels()) break;
      c.TexImage2D(number, bytesPerPixel, width, height, format, level.GetPixels());
    }
  }
  level.Clear();
  return true;
}

// m_released makes a second call return at once, so a name is not deleted twice.
void CTexture::Delete() {
  if (m_released) return;
  m_released = true;
  if (m_name != 0) Calls().DeleteTexture(m_name);
  m_name = 0;
  m_width = 0;
  m_height = 0;
}

void CTexture::Bind() {
  if (!m_released) Calls().BindTexture(m_name);
}

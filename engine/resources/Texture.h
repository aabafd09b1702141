#pragma once
// One OpenGL texture object: uploaded from an image at the nearest power of
// two under the driver's maximum size, with mipmaps built by the driver or on
// the CPU, and bound for drawing.
#include <cstdint>

class CMessageManager;
class CMemoryManager;
class COpenGLSubsystem;
class CImage;

// The OpenGL 1.1 calls that textures and shaders make, behind a small
// interface, so that the shader manager's sharing, reference counts and
// bindings can be checked without a rendering context. GetTextureCalls hands
// out the real ones, which act on the current context. Enumerations are
// OpenGL's own values.
class CTextureCalls {
 public:
  virtual ~CTextureCalls() = default;
  virtual uint32_t GenTexture() = 0;
  virtual void DeleteTexture(uint32_t name) = 0;
  virtual void BindTexture(uint32_t name) = 0;  // GL_TEXTURE_2D
  virtual void TexParameteri(uint32_t parameter, int32_t value) = 0;
  virtual void TexParameterf(uint32_t parameter, float value) = 0;
  // glTexImage2D of GL_TEXTURE_2D with GL_UNSIGNED_BYTE pixels.
  virtual void TexImage2D(int32_t level, int32_t internalFormat, int32_t width, int32_t height,
                          uint32_t format, const void* pixels) = 0;
  virtual void TexEnvMode(int32_t mode) = 0;  // GL_TEXTURE_ENV_MODE
  virtual void Enable(uint32_t capability) = 0;
  virtual void Disable(uint32_t capability) = 0;
  virtual void BlendFunc(uint32_t source, uint32_t destination) = 0;
};

// Texture objects that exist only as numbers, for the tools and tests that
// read resources without an OpenGL context.
class CNumberedTextureCalls final : public CTextureCalls {
 public:
  uint32_t GenTexture() override { return ++m_lastName; }
  void DeleteTexture(uint32_t) override {}
  void BindTexture(uint32_t) override {}
  void TexParameteri(uint32_t, int32_t) override {}
  void TexParameterf(uint32_t, float) override {}
  void TexImage2D(int32_t, int32_t, int32_t, int32_t, uint32_t, const void*) override {}
  void TexEnvMode(int32_t) override {}
  void Enable(uint32_t) override {}
  void Disable(uint32_t) override {}
  void BlendFunc(uint32_t, uint32_t) override {}

 private:
  uint32_t m_lastName = 0;
};

CTextureCalls& GetTextureCalls();

class CTexture {
 public:
  CTexture() = default;

  // The power of two nearest to size (ties go up: 3 -> 4, 5 -> 4, 6 -> 8),
  // never above the largest power of two within maximum, and at least 1.
  static int32_t NearestPowerOfTwo(int32_t size, int32_t maximum);

  // Deletes the old object, makes a new one and uploads the image; mipmaps
  // asks for the chain of smaller levels. calls none means the real OpenGL.
  // False when the image has no pixels to upload (the object stays, empty).
  bool Create(CMessageManager* messages, CMemoryManager* memory, COpenGLSubsystem* gl, const CImage& image,
              bool mipmaps, CTextureCalls* calls = nullptr);
  // Gives the object back; harmless when released already.
  void Delete();
  void Bind();

  bool IsReleased() const { return m_released; }
  uint32_t GetName() const { return m_name; }
  // The size uploaded as level 0 (0 x 0 when nothing was uploaded).
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }

 private:
  CTextureCalls& Calls() const;

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  COpenGLSubsystem* m_gl = nullptr;
  CTextureCalls* m_calls = nullptr;
  bool m_released = true;
  uint32_t m_name = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

#pragma once
// The engine's one owner of what the OpenGL driver can do: it logs the
// driver and its extensions, probes the optional extensions the engine uses,
// reads the limits, sets the start state, and afterwards answers questions
// and runs the per-frame error check and the switch to the 2D overlay.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdint>

#include "os/GL.h"

class CMessageManager;
class CMemoryManager;
class CConfigManager;
class COpenGLDriver;

class COpenGLSubsystem {
 public:
  // Room for one listed extension line: six dots and up to 249 characters
  // of the name; a longer name is cut there.
  static constexpr int kLineSize = 256;

  COpenGLSubsystem() = default;
  ~COpenGLSubsystem();
  COpenGLSubsystem(const COpenGLSubsystem&) = delete;
  COpenGLSubsystem& operator=(const COpenGLSubsystem&) = delete;

  // Runs the start-up sequence on the current context. driver none means the
  // real one. A missing window-system extension string is fatal.
  void Initialise(CMessageManager* messages, CMemoryManager* memory, CConfigManager* config,
                  COpenGLDriver* driver = nullptr);
  // Gives the extension buffer back; harmless when never initialised.
  void Release();

  // Whole-word, case-sensitive search of the joined extension string.
  bool IsExtensionSupported(const char* name) const;
  // Reports at most one pending OpenGL error as an error line.
  void CheckErrors();
  void Begin2D();

  bool HasSwapControl() const { return m_hasSwapControl; }
  bool HasMultitexture() const { return m_hasMultitexture; }
  bool HasBorderClamp() const { return m_hasBorderClamp; }
  bool HasGenerateMipmap() const { return m_hasGenerateMipmap; }
  bool HasAnisotropicFilter() const { return m_hasAnisotropicFilter; }
  int32_t GetMaxTextureSize() const { return m_maxTextureSize; }
  int32_t GetMaxTextureUnits() const { return m_maxTextureUnits; }
  int32_t GetMaxAnisotropy() const { return m_maxAnisotropy; }
  const char* GetExtensions() const { return m_extensions; }

  // The multitexture entry points; none unless HasMultitexture.
  PFNGLACTIVETEXTUREARBPROC GetActiveTextureARB() const { return m_glActiveTextureARB; }
  PFNGLMULTITEXCOORD2FVARBPROC GetMultiTexCoord2fvARB() const { return m_glMultiTexCoord2fvARB; }
  PFNGLCLIENTACTIVETEXTUREARBPROC GetClientActiveTextureARB() const { return m_glClientActiveTextureARB; }

 private:
  COpenGLDriver& Driver() const;
  void ListExtensions(size_t glLength, const char* prefix);
  void ProbeSwapControl(os::EGLWindowSystem system, const char* windowSystemExtensions);
  void ProbeMultitexture();
  bool ProbeListed(const char* name);
  // A probe's warning, on the same log line as the probe: nine dots, then the text.
  void ProbeWarning(const char* text);
  void ProbeNotSupported(const char* name);

  // The swap-control entry points of the window system (set and read back);
  // the window sets the interval through the platform layer.
  os::GLProc m_swapInterval = nullptr;
  os::GLProc m_getSwapInterval = nullptr;
  PFNGLACTIVETEXTUREARBPROC m_glActiveTextureARB = nullptr;
  PFNGLMULTITEXCOORD2FVARBPROC m_glMultiTexCoord2fvARB = nullptr;
  PFNGLCLIENTACTIVETEXTUREARBPROC m_glClientActiveTextureARB = nullptr;
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CConfigManager* m_config = nullptr;
  char* m_extensions = nullptr;
  bool m_hasSwapControl = false;
  bool m_hasMultitexture = false;
  bool m_hasBorderClamp = false;
  bool m_hasGenerateMipmap = false;
  bool m_hasAnisotropicFilter = false;
  int32_t m_maxTextureSize = 0;
  int32_t m_maxTextureUnits = 0;
  int32_t m_maxAnisotropy = 0;
  COpenGLDriver* m_driver = nullptr;
};

#pragma once
// What the OpenGL subsystem asks of the driver and the window system, behind
// a small interface, so that its start-up and its checks can run on any
// extension list without a rendering context. GetOpenGLDriver hands out the
// real one, which acts on the current context.
#include <cstdint>

#include "os/GL.h"

class COpenGLDriver {
 public:
  enum EString { Vendor_ = 0, Renderer_ = 1, Version_ = 2, Extensions_ = 3 };
  enum ELimit { MaxTextureSize_ = 0, MaxTextureUnits_ = 1, MaxAnisotropy_ = 2 };
  // The error codes the subsystem reports; anything else is Other_.
  enum EError {
    NoError_ = 0,
    InvalidEnum_ = 1,
    InvalidValue_ = 2,
    InvalidOperation_ = 3,
    StackOverflow_ = 4,
    StackUnderflow_ = 5,
    OutOfMemory_ = 6,
    Other_ = 7
  };

  virtual ~COpenGLDriver() = default;
  // glGetString; never none (an empty text when the driver gives none).
  virtual const char* GetString(EString which) = 0;
  virtual os::EGLWindowSystem GetWindowSystem() = 0;
  // The window system's extension string; none when it cannot be had.
  virtual const char* GetWindowSystemExtensions() = 0;
  virtual os::SSwapControlExtension GetSwapControl(os::EGLWindowSystem system, const char* extensions) = 0;
  virtual os::GLProc GetProcAddress(const char* name) = 0;
  virtual int32_t GetInteger(ELimit which) = 0;
  // glGetError once.
  virtual EError GetError() = 0;
  // The engine's fixed start state; the mipmap hint only when asked.
  virtual void SetInitialState(bool generateMipmapHint) = 0;
  // The 2D overlay projection: 4 x 3 units, origin in the lower left corner.
  virtual void Begin2D() = 0;
};

COpenGLDriver& GetOpenGLDriver();

#pragma once
// Stand-ins for running the whole engine without a display: an OpenGL driver
// that answers like a small OpenGL 1.1 implementation, and a clock moved by
// hand.
#include "engine/core/Timer.h"
#include "engine/render/OpenGLDriver.h"

// A driver that answers like a small OpenGL 1.1 implementation.
class CStubOpenGLDriver final : public COpenGLDriver {
 public:
  const char* GetString(EString which) override {
    switch (which) {
      case Vendor_:
        return "Stub";
      case Renderer_:
        return "Stub renderer";
      case Version_:
        return "1.1";
      case Extensions_:
        return "GL_ARB_multitexture ";
    }
    return "";
  }
  os::EGLWindowSystem GetWindowSystem() override { return os::EGLWindowSystem::GLX; }
  const char* GetWindowSystemExtensions() override { return "GLX_EXT_swap_control "; }
  os::SSwapControlExtension GetSwapControl(os::EGLWindowSystem, const char*) override {
    return {"GLX_EXT_swap_control", "glXSwapIntervalEXT", "glXGetSwapIntervalEXT", false};
  }
  os::GLProc GetProcAddress(const char*) override { return &Nothing; }
  int32_t GetInteger(ELimit) override { return 1024; }
  EError GetError() override { return NoError_; }
  void SetInitialState(bool) override {}
  void Begin2D() override {}

 private:
  static void Nothing() {}
};

// A clock moved by hand, one count per microsecond.
class CHandClock final : public CClockSource {
 public:
  int64_t Counter() const override { return count; }
  int64_t Frequency() const override { return 1000000; }
  void Advance(double seconds) { count += static_cast<int64_t>(seconds * 1e6); }
  int64_t count = 1000;
};

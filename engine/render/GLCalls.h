#pragma once
// The few fixed-function OpenGL calls that cameras and bounding boxes make,
// behind a small interface, so that their matrices and viewports can be built
// and checked without a rendering context. GetOpenGLCalls hands out the real
// ones, which act on the current context.
#include <cstdint>

struct SVector3;

class CGLCalls {
 public:
  enum EMatrixMode { Projection_ = 0, Modelview_ = 1 };
  enum EPrimitive { Lines_ = 0, LineStrip_ = 1 };

  virtual ~CGLCalls() = default;
  virtual void Viewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void MatrixMode(EMatrixMode mode) = 0;
  // Sixteen floats in OpenGL's layout.
  virtual void LoadMatrix(const float* matrix) = 0;
  virtual void Begin(EPrimitive primitive) = 0;
  virtual void Vertex(const SVector3& point) = 0;
  virtual void End() = 0;
};

CGLCalls& GetOpenGLCalls();

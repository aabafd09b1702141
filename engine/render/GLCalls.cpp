// The real OpenGL calls behind CGLCalls, on the current rendering context.
#include "engine/render/GLCalls.h"

#include <GL/gl.h>

#include "engine/render/Math.h"

namespace {

class COpenGLCalls final : public CGLCalls {
 public:
  void Viewport(int32_t x, int32_t y, int32_t width, int32_t height) override {
    glViewport(x, y, width, height);
  }
  void MatrixMode(EMatrixMode mode) override {
    glMatrixMode(mode == Projection_ ? GL_PROJECTION : GL_MODELVIEW);
  }
  void LoadMatrix(const float* matrix) override { glLoadMatrixf(matrix); }
  void Begin(EPrimitive primitive) override { glBegin(primitive == Lines_ ? GL_LINES : GL_LINE_STRIP); }
  void Vertex(const SVector3& point) override { glVertex3f(point.x, point.y, point.z); }
  void End() override { glEnd(); }
};

}  // namespace

CGLCalls& GetOpenGLCalls() {
  static COpenGLCalls calls;
  return calls;
}

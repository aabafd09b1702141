#pragma once
// The real OpenGL calls of CGLCalls, on the current rendering context, for
// the classes that hand them out: an interface that extends CGLCalls adds its
// own calls on top (class CMine final : public TOpenGLCalls<IMine>).
#include <GL/gl.h>

#include "engine/render/GLCalls.h"
#include "engine/render/Math.h"

template <class Calls>
class TOpenGLCalls : public Calls {
 public:
  void Viewport(int32_t x, int32_t y, int32_t width, int32_t height) override {
    glViewport(x, y, width, height);
  }
  void MatrixMode(CGLCalls::EMatrixMode mode) override {
    glMatrixMode(mode == CGLCalls::Projection_ ? GL_PROJECTION : GL_MODELVIEW);
  }
  void LoadMatrix(const float* matrix) override { glLoadMatrixf(matrix); }
  void Begin(CGLCalls::EPrimitive primitive) override {
    glBegin(primitive == CGLCalls::Lines_ ? GL_LINES : GL_LINE_STRIP);
  }
  void Vertex(const SVector3& point) override { glVertex3f(point.x, point.y, point.z); }
  void End() override { glEnd(); }
};

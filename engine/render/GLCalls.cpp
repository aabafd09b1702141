// The real OpenGL calls behind CGLCalls, on the current rendering context.
#include "engine/render/GLCalls.h"

#include "engine/render/OpenGLCalls.h"

namespace {

class COpenGLCalls final : public TOpenGLCalls<CGLCalls> {};

}  // namespace

CGLCalls& GetOpenGLCalls() {
  static COpenGLCalls calls;
  return calls;
}

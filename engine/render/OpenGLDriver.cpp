// The real driver behind COpenGLDriver: OpenGL 1.1 calls on the current
// rendering context, and the window system through the platform layer.
#include "engine/render/OpenGLDriver.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Keeps no data of its own: each call acts on the context that is current at that moment, so one
// object can serve every caller.
class CRealOpenGLDriver final : public COpenGLDriver {
 public:
  const char* GetString(EString which) override {
    // Indexed directly by EString, so the order here must follow the enum: Extensions_ is 3 and
    // picks GL_EXTENSIONS.
    static constexpr GLenum kNames[] = {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_EXTENSIONS};
    const GLubyte* text = glGetString(kNames[which]);
    // glGetString gives null on failure, for example without a current context; the empty text
    // lets callers run strlen or print it unchecked.
    return text ? reinterpret_cast<const char*>(text) : "";
  }

  os::EGLWindowSystem GetWindowSystem() override { return os::CurrentWindowSystem(); }
  const char* GetWindowSystemExtensions() override { return os::WindowSystemExtensions(); }
  os::SSwapControlExtension GetSwapControl(os::EGLWindowSystem system, const char* extensions) override {
    return os::SwapControlExtension(system, extensions);
  }
  os::GLProc GetProcAddress(const char* name) override { return os::GetProcAddress(name); }

  int32_t GetInteger(ELimit which) override {
    static constexpr GLenum kNames[] = {GL_MAX_TEXTURE_SIZE, GL_MAX_TEXTURE_UNITS_ARB,
                                        GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT};
    // A driver without the limit leaves the value alone: one texture unit,
    // no anisotropy, as OpenGL 1.1 has.
    GLint value = which == MaxTextureSize_ ? 0 : 1;
    glGetIntegerv(kNames[which], &value);
    return value;
  }

  EError GetError() override {
    // glGetError clears the flag it returns, so a second call would report a different error or
    // none.
    switch (glGetError()) {
      case GL_NO_ERROR:
        return NoError_;
      case GL_INVALID_ENUM:
        return InvalidEnum_;
      case GL_INVALID_VALUE:
        return InvalidValue_;
      case GL_INVALID_OPERATION:
        return InvalidOperation_;
      case GL_STACK_OVERFLOW:
        return StackOverflow_;
      case GL_STACK_UNDERFLOW:
        return StackUnderflow_;
      case GL_OUT_OF_MEMORY:
        return OutOfMemory_;
      default:
        return Other_;
    }
  }

  void SetInitialState(bool generateMipmapHint) override {
    glClearColor(0, 0, 0, 1);
    glShadeModel(GL_SMOOTH);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LIGHTING);

    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);

    const GLfloat lightAmbient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat lightDiffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat lightSpecular[] = {0.5f, 0.5f, 0.5f, 1.0f};
    // The last value 1 makes this a positional light. OpenGL transforms it by the modelview matrix
    // in force at the glLightfv call below, so later matrix changes don't move it.
    const GLfloat lightPosition[] = {0.5f, 0.5f, 0.5f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);

    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    // With OpenGL's default setting, glColor now sets the ambient and diffuse material of lit
    // geometry.
    glEnable(GL_COLOR_MATERIAL);

    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_FOG_HINT, GL_NICEST);
    // This hint belongs to an extension; without it the call would raise GL_INVALID_ENUM.
    if (generateMipmapHint) glHint(GL_GENERATE_MIPMAP_HINT_SGIS, GL_NICEST);

    // Byte-packed rows both ways: screen capture and texture upload rely on it.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // OpenGL's default alignment is 4, which would pad a 3-pixel RGB row from 9 bytes to 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  }

  // Leaves lighting and depth test off, both matrices replaced and modelview current; nothing is
  // saved, so 3D drawing afterwards must set them again.
  void Begin2D() override {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The point (2, 1.5) lands in the middle of the viewport, whatever its size in pixels.
    glOrtho(0, 4, 0, 3, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
};

}  // namespace

COpenGLDriver& GetOpenGLDriver() {
  // Built on the first call and kept until the program ends, so the reference stays valid for
  // callers that store it.
  static CRealOpenGLDriver driver;
  return driver;
}

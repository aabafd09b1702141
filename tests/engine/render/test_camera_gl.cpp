// Cameras against a real OpenGL: a headless Mesa context (EGL without a
// surface) shows that the projection equals what glFrustum builds and that
// Apply loads the viewport and both matrices. Skipped where no such context
// can be made.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/GLCalls.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class OpenGLCamera : public ::testing::Test {
 protected:
  // Each GTEST_SKIP returns from SetUp at once, so a later step can count on the earlier ones
  // having worked. After a skip the test body does not run but TearDown still does, so it has to
  // cope with any half-finished state.
  void SetUp() override {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) GTEST_SKIP() << "no EGL platform displays";
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
      GTEST_SKIP() << "no EGL display";
    if (!eglBindAPI(EGL_OPENGL_API)) GTEST_SKIP() << "no desktop OpenGL through EGL";
    // The config is asked for pbuffer support and desktop OpenGL, yet no pbuffer is made: the
    // context becomes current with EGL_NO_SURFACE for both drawing and reading. The tests only set
    // and read state, so they need nothing to draw into.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) GTEST_SKIP() << "no config";
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) GTEST_SKIP() << "no context";
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
      GTEST_SKIP() << "context not current";
  }
  void TearDown() override {
    // The context is unbound before it is destroyed, because EGL puts off the destruction of a
    // context that is still current. The display goes last, since both calls need it.
    if (context != EGL_NO_CONTEXT) {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
    if (display != EGL_NO_DISPLAY) eglTerminate(display);
  }
  // Both handles start at EGL's "none" values. TearDown tells by them how far SetUp came.
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

TEST_F(OpenGLCamera, ProjectionIsWhatGlFrustumBuilds) {
  struct Case {
    int32_t width, height;
    float fov;
  };
  const Case cases[] = {{800, 600, 90}, {1280, 1024, 75}, {640, 480, 30}};
  for (const Case& c : cases) {
    SCamera camera;
    camera.width = c.width;
    camera.height = c.height;
    camera.SetFov(c.fov);
    camera.Rebuild();
    float top = 0;
    float right = 0;
    // The extent is passed straight to glFrustum with a near distance of 1, mirrored to -right and
    // -top, so this compares ComputeExtent and Rebuild with each other as well as with OpenGL.
    SCamera::ComputeExtent(c.width, c.height, c.fov, top, right);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-right, right, -top, top, 1, 1000);
    float readBack[16];
    glGetFloatv(GL_PROJECTION_MATRIX, readBack);
    for (int i = 0; i < 16; ++i) {
      // The tolerance grows with the element: 1e-5 where OpenGL holds 0, about 3e-5 for element
      // 14, which is -2000/999 or roughly -2.002.
      EXPECT_NEAR(camera.GetProjection().m[i], readBack[i], 1e-5f * (1 + std::fabs(readBack[i])))
          << c.width << "x" << c.height << " element " << i;
    }
  }
}

TEST_F(OpenGLCamera, ApplyLoadsViewportAndMatrices) {
  SCamera camera;
  camera.width = 800;
  camera.height = 600;
  // The four values are parts of a screen 4 wide and 3 high: 2/4 of 800 gives 400 and 1.5/3 of 600
  // gives 300, for the corner and the size alike.
  camera.SetViewport(2, 1.5f, 2, 1.5f);
  camera.SetPitch(kPi / 2);
  camera.SetPosition({1, 2, 3});
  camera.Rebuild();
  camera.Apply(SCamera::FullView_, GetOpenGLCalls());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 400);
  EXPECT_EQ(viewport[1], 300);
  EXPECT_EQ(viewport[2], 400);
  EXPECT_EQ(viewport[3], 300);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  float projection[16];
  float modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  for (int i = 0; i < 16; ++i) {
    // Exact equality is right here: Apply hands the floats over and OpenGL returns them without
    // arithmetic on the way.
    EXPECT_EQ(projection[i], camera.projection.m[i]) << i;
    EXPECT_EQ(modelview[i], camera.view.m[i]) << i;
  }
  // OpenGL takes the stored layout as it stands: the eye point maps to the origin.
  const float p[4] = {1, 2, 3, 1};
  for (int row = 0; row < 3; ++row) {
    float sum = 0;
    // OpenGL keeps matrices column by column, so the element at a row and column k sits at 4 * k +
    // row.
    for (int k = 0; k < 4; ++k) sum += modelview[4 * k + row] * p[k];
    EXPECT_NEAR(sum, 0, 1e-5f);
  }

  // Mode 1 loads the view without the translation; another mode leaves the modelview alone.
  camera.Apply(SCamera::RotationView_, GetOpenGLCalls());
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], camera.rotationView.m[i]) << i;
  // The expected matrix is still the one from the call before, so a mode that loaded anything else
  // into the modelview would show.
  camera.Apply(5, GetOpenGLCalls());
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], camera.rotationView.m[i]) << i;
}

}  // namespace

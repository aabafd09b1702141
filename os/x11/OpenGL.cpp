#include "os/x11/OpenGL.h"

#include <EGL/egl.h>
#include <GL/glx.h>

namespace os::x11 {
namespace {

const char* GlxExtensions(::Display* display, ::Window window) {
  int screen = 0;
  if (display) {
    XWindowAttributes attributes;
    if (window && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.screen)
      screen = XScreenNumberOfScreen(attributes.screen);
    else
      screen = DefaultScreen(display);
  } else {
    display = glXGetCurrentDisplay();
    if (!display) return nullptr;
    screen = DefaultScreen(display);
  }
  return glXQueryExtensionsString(display, screen);
}

}  // namespace

EGLWindowSystem CurrentContextSystem() {
  // The context itself tells which window system made it: SDL's X11 driver
  // normally uses GLX but may use EGL, and its other drivers use EGL.
  if (glXGetCurrentContext()) return EGLWindowSystem::GLX;
  if (eglGetCurrentContext() != EGL_NO_CONTEXT) return EGLWindowSystem::EGL;
  return EGLWindowSystem::NoContext;
}

const char* CurrentContextExtensions(void* display, unsigned long window) {
  switch (CurrentContextSystem()) {
    case EGLWindowSystem::GLX:
      return GlxExtensions(static_cast<::Display*>(display), window);
    case EGLWindowSystem::EGL: {
      const EGLDisplay current = eglGetCurrentDisplay();
      if (current == EGL_NO_DISPLAY) return nullptr;
      return eglQueryString(current, EGL_EXTENSIONS);
    }
    case EGLWindowSystem::NoContext:
      break;
  }
  return nullptr;
}

}  // namespace os::x11

#include "os/GL.h"

#include <EGL/egl.h>
#include <GL/glx.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

namespace os {
namespace {

// True when `name` stands in the blank-separated list as a whole word.
bool ListsWord(const char* list, const char* name) {
  if (!list || !name || !*name) return false;
  const size_t length = std::strlen(name);
  for (const char* hit = std::strstr(list, name); hit; hit = std::strstr(hit + length, name)) {
    const bool startsWord = hit == list || hit[-1] == ' ';
    const bool endsWord = hit[length] == 0 || hit[length] == ' ';
    if (startsWord && endsWord) return true;
  }
  return false;
}

// The X display and screen of the window whose context is current: from
// SDL's window information when SDL made the context, else GLX's own idea
// of the current display and its default screen.
bool CurrentX11Screen(Display*& display, int& screen) {
  display = nullptr;
  screen = 0;
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display) {
      display = info.info.x11.display;
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, info.info.x11.window, &attributes) != 0 && attributes.screen)
        screen = XScreenNumberOfScreen(attributes.screen);
      else
        screen = DefaultScreen(display);
      return true;
    }
  }
  display = glXGetCurrentDisplay();
  if (!display) return false;
  screen = DefaultScreen(display);
  return true;
}

}  // namespace

GLProc GetProcAddress(const char* name) {
  if (!name || !*name) return nullptr;
  void* address = SDL_GL_GetProcAddress(name);
  GLProc proc = nullptr;
  static_assert(sizeof proc == sizeof address);
  std::memcpy(&proc, &address, sizeof proc);
  return proc;
}

EGLWindowSystem CurrentWindowSystem() {
  // The context itself tells which window system made it: SDL's X11 driver
  // normally uses GLX but may use EGL, and its other drivers use EGL.
  if (glXGetCurrentContext()) return EGLWindowSystem::GLX;
  if (eglGetCurrentContext() != EGL_NO_CONTEXT) return EGLWindowSystem::EGL;
  return EGLWindowSystem::NoContext;
}

const char* WindowSystemPrefix(EGLWindowSystem system) {
  switch (system) {
    case EGLWindowSystem::GLX:
      return "GLX_";
    case EGLWindowSystem::EGL:
      return "EGL_";
    case EGLWindowSystem::NoContext:
      break;
  }
  return "";
}

const char* WindowSystemExtensions() {
  switch (CurrentWindowSystem()) {
    case EGLWindowSystem::GLX: {
      Display* display = nullptr;
      int screen = 0;
      if (!CurrentX11Screen(display, screen)) return nullptr;
      return glXQueryExtensionsString(display, screen);
    }
    case EGLWindowSystem::EGL: {
      const EGLDisplay display = eglGetCurrentDisplay();
      if (display == EGL_NO_DISPLAY) return nullptr;
      return eglQueryString(display, EGL_EXTENSIONS);
    }
    case EGLWindowSystem::NoContext:
      break;
  }
  return nullptr;
}

SSwapControlExtension SwapControlExtension(EGLWindowSystem system, const char* extensions) {
  static constexpr SSwapControlExtension kGlx[] = {
      {"GLX_EXT_swap_control", "glXSwapIntervalEXT", nullptr, false},
      {"GLX_MESA_swap_control", "glXSwapIntervalMESA", "glXGetSwapIntervalMESA", false},
      {"GLX_SGI_swap_control", "glXSwapIntervalSGI", nullptr, false},
  };
  switch (system) {
    case EGLWindowSystem::GLX:
      for (const SSwapControlExtension& candidate : kGlx)
        if (ListsWord(extensions, candidate.name)) return candidate;
      return kGlx[0];
    case EGLWindowSystem::EGL:
      return {"EGL_swap_interval", "eglSwapInterval", nullptr, true};
    case EGLWindowSystem::NoContext:
      break;
  }
  return {"swap_control", nullptr, nullptr, false};
}

bool SetSwapInterval(int interval) {
  return SDL_GL_SetSwapInterval(interval) == 0;
}

}  // namespace os

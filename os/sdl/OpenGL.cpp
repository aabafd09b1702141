// The window's OpenGL context through SDL; which window system made it, and
// its extension string, are asked of X11's GLX or EGL (os/x11).
#include "os/x11/OpenGL.h"

#include <cstring>

#include "os/sdl/SdlVideo.h"

// Xlib's headers come last (see Window.cpp).
#include <SDL_syswm.h>

namespace os::sdl {

ContextHandle CSdlVideo::CreateContext(WindowHandle window) {
  SDL_Window* sdl = SdlWindowOf(window);
  if (!sdl) return nullptr;
  return static_cast<ContextHandle>(SDL_GL_CreateContext(sdl));
}

bool CSdlVideo::MakeCurrent(WindowHandle window, ContextHandle context) {
  if (!context) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
  SDL_Window* sdl = SdlWindowOf(window);
  return sdl && SDL_GL_MakeCurrent(sdl, context) == 0;
}

void CSdlVideo::DeleteContext(ContextHandle context) {
  if (context) SDL_GL_DeleteContext(context);
}

bool CSdlVideo::SetSwapInterval(int32_t interval) {
  return SDL_GL_SetSwapInterval(interval) == 0;
}

void CSdlVideo::SwapBuffers(WindowHandle window) {
  if (SDL_Window* sdl = SdlWindowOf(window)) SDL_GL_SwapWindow(sdl);
}

GLProc CSdlVideo::GetProcAddress(const char* name) {
  void* address = SDL_GL_GetProcAddress(name);
  GLProc proc = nullptr;
  static_assert(sizeof proc == sizeof address);
  std::memcpy(&proc, &address, sizeof proc);
  return proc;
}

EGLWindowSystem CSdlVideo::CurrentWindowSystem() {
  return x11::CurrentContextSystem();
}

const char* CSdlVideo::WindowSystemExtensions() {
  // The X display and window of the current context when SDL made it on X11;
  // else the window system's own idea of its current display.
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display)
      return x11::CurrentContextExtensions(info.info.x11.display, info.info.x11.window);
  }
  return x11::CurrentContextExtensions(nullptr, 0);
}

}  // namespace os::sdl

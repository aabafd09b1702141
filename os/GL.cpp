// The portable half of the OpenGL window system: the calls go to the active
// video driver; the names of the swap-control extensions are the same for
// every driver.
#include "os/GL.h"

#include <cstring>

#include "os/Window.h"

namespace os {

// Passes each question about the current context to the active video driver, looked up anew on
// every call, and keeps no state here. Only the choice of a swap-control extension is made in
// place, by matching whole words of the extension string against a table.
bool ListsWord(const char* list, const char* name) {
  // An empty name would match at every position with length 0, and the search below could never
  // move on.
  if (!list || !name || !*name) return false;
  const size_t length = std::strlen(name);
  for (const char* hit = std::strstr(list, name); hit; hit = std::strstr(hit + length, name)) {
    // A hit inside a longer name does not count: in "GLX_EXT_swap_control_tear",
    // "GLX_EXT_swap_control" is followed by '_', so the search goes on behind it.
    const bool startsWord = hit == list || hit[-1] == ' ';
    const bool endsWord = hit[length] == 0 || hit[length] == ' ';
    if (startsWord && endsWord) return true;
  }
  return false;
}

GLProc GetProcAddress(const char* name) {
  if (!name || !*name) return nullptr;
  return ActiveWindowSystem().GetProcAddress(name);
}

EGLWindowSystem CurrentWindowSystem() {
  return ActiveWindowSystem().CurrentWindowSystem();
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
  return ActiveWindowSystem().WindowSystemExtensions();
}

SSwapControlExtension SwapControlExtension(EGLWindowSystem system, const char* extensions) {
  static constexpr SSwapControlExtension kGlx[] = {
      {"GLX_EXT_swap_control", "glXSwapIntervalEXT", nullptr, false},
      {"GLX_MESA_swap_control", "glXSwapIntervalMESA", "glXGetSwapIntervalMESA", false},
      {"GLX_SGI_swap_control", "glXSwapIntervalSGI", nullptr, false},
  };
  switch (system) {
    case EGLWindowSystem::GLX:
      // The table's order decides, not the string's: with SGI listed before MESA, MESA is still
      // returned.
      for (const SSwapControlExtension& candidate : kGlx)
        if (ListsWord(extensions, candidate.name)) return candidate;
      // Also reached with a null string, so a returned name does not prove that the extension is
      // listed.
      return kGlx[0];
    case EGLWindowSystem::EGL:
      return {"EGL_swap_interval", "eglSwapInterval", nullptr, true};
    case EGLWindowSystem::NoContext:
      break;
  }
  // The entry point names are null here, which GetProcAddress answers with none.
  return {"swap_control", nullptr, nullptr, false};
}

bool SetSwapInterval(int interval) {
  return ActiveWindowSystem().SetSwapInterval(interval);
}

}  // namespace os

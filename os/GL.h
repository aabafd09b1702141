#pragma once
// The OpenGL context's window system: entry points of extensions, the window
// system's own extension string, its swap-control extension and the swap
// interval. Every call acts on the context that is current on this thread,
// through the active video driver (os/Window.h).

namespace os {

// An entry point as handed out by the driver; cast to its own type by the caller.
using GLProc = void (*)();

enum class EGLWindowSystem { NoContext, GLX, EGL };

// The entry point of an OpenGL or window-system function of the current
// context; none when the driver does not have it.
GLProc GetProcAddress(const char* name);

// The window system that the current context was made with (NoContext when no
// context is current).
EGLWindowSystem CurrentWindowSystem();

// The prefix of that window system's extension names: "GLX_", "EGL_", or ""
// for NoContext.
const char* WindowSystemPrefix(EGLWindowSystem system);

// The window system's extension string for the current context: GLX of the
// window's display and screen, EGL of the current display. None when it
// cannot be had. The text stays valid while the context lives.
const char* WindowSystemExtensions();

// The swap-control extension of a window system and the entry points it
// brings. `always` marks a window system whose swap control is part of its
// core (EGL), so it counts as listed whatever its string says.
struct SSwapControlExtension {
  const char* name;
  const char* setInterval;  // entry point that sets the interval
  const char* getInterval;  // entry point that reads it back; none when the extension has none
  bool always;
};

// The swap-control extension really probed for a window system and its
// extension string: under GLX the first of GLX_EXT_swap_control,
// GLX_MESA_swap_control and GLX_SGI_swap_control that the string lists
// (GLX_EXT_swap_control when it lists none of them); under EGL its core swap
// interval.
SSwapControlExtension SwapControlExtension(EGLWindowSystem system, const char* extensions);

// Sets the swap interval of the current context (0 off, 1 vertical sync);
// false when the driver refuses it.
bool SetSwapInterval(int interval);

// True when `name` stands in the blank-separated list as a whole word.
bool ListsWord(const char* list, const char* name);

}  // namespace os

#pragma once
// The window systems of an OpenGL context on X11: which one made the current
// context (GLX or EGL), and its extension string. Xlib types stay inside this
// folder; callers pass the display connection as an opaque pointer.
#include "os/GL.h"

namespace os::x11 {

// The window system of the context current on this thread.
EGLWindowSystem CurrentContextSystem();

// The extension string of the current context's window system: for GLX that
// of the screen of `window` on `display` (Display* and Window; none and 0 take
// GLX's current display and its default screen), for EGL that of the current
// display. None when it cannot be had.
const char* CurrentContextExtensions(void* display, unsigned long window);

}  // namespace os::x11

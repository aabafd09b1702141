// The desktop's state around the program's window, read from X11 (os/x11)
// through the window's connection.
#include "os/Desktop.h"

#include "os/sdl/SdlVideo.h"
#include "os/x11/X11Desktop.h"

// Xlib's headers come last (see Window.cpp).
#include <SDL_syswm.h>

namespace os::sdl {

bool CSdlVideo::GetDesktopState(WindowHandle window, bool withWindows, SDesktopState& state) {
  state.known = false;
  SDL_Window* sdl = SdlWindowOf(window);
  if (!sdl) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  void* display = info.info.x11.display;
  // From the first look on, the desktop's changes come as events; SDL hands
  // the X events it does not handle itself as window-system events.
  if (m_watchedDisplay != display && x11::WatchDesktop(display)) {
    m_watchedDisplay = display;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  return x11::ReadDesktopState(display, static_cast<uint32_t>(info.info.x11.window), withWindows, state);
}

}  // namespace os::sdl

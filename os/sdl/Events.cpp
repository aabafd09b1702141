// The window's events from SDL's queue: close requests, keys going down and
// typed text, one character event per character.
#include "os/sdl/SdlVideo.h"
#include "os/x11/X11Desktop.h"

// Xlib's headers come last (see Window.cpp).
#include <SDL_syswm.h>

namespace os::sdl {

bool CSdlVideo::PollEvent(SWindowEvent& event) {
  if (m_text.Take(event)) return true;
  if (!m_started) return false;
  SDL_Event sdl;
  while (NextEvent(sdl)) {
    switch (sdl.type) {
      case SDL_QUIT:
        event = {SWindowEvent::Close_, 0};
        return true;
      case SDL_WINDOWEVENT:
        if (sdl.window.event == SDL_WINDOWEVENT_CLOSE) {
          event = {SWindowEvent::Close_, 0};
          return true;
        }
        break;
      case SDL_KEYDOWN:
        if (const uint32_t code = VirtualKeyOf(sdl.key.keysym)) {
          event = {SWindowEvent::KeyDown_, code};
          return true;
        }
        break;
      case SDL_TEXTINPUT:
        m_text.Push(sdl.text.text);
        if (m_text.Take(event)) return true;
        break;
      case SDL_SYSWMEVENT:
        if (m_watchedDisplay && sdl.syswm.msg && sdl.syswm.msg->subsystem == SDL_SYSWM_X11 &&
            x11::IsDesktopEvent(m_watchedDisplay, &sdl.syswm.msg->msg.x11.event)) {
          event = {SWindowEvent::DesktopChanged_, 0};
          return true;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

bool CSdlVideo::WaitEvent(int32_t timeoutMs) {
  if (m_haveWaited || m_text.Pending()) return true;
  if (!m_started) return false;
  // SDL sleeps on the X connection for its windows' events; the event it
  // takes is kept for the next PollEvent.
  if (SDL_WaitEventTimeout(&m_waited, timeoutMs > 0 ? timeoutMs : 0) != 1) return false;
  m_haveWaited = true;
  return true;
}

bool CSdlVideo::NextEvent(SDL_Event& sdl) {
  if (m_haveWaited) {
    m_haveWaited = false;
    sdl = m_waited;
    return true;
  }
  return SDL_PollEvent(&sdl) == 1;
}

}  // namespace os::sdl

// The display's full-screen modes and gamma ramp through SDL (display 0).
#include "os/sdl/SdlVideo.h"

namespace os::sdl {
namespace {

// The size in memory counts, padding included: SDL's XRGB8888 takes 4 bytes and gives 32, although
// only 24 of its bits carry colour.
int32_t BitsPerPixelOf(Uint32 format) {
  const int bytes = SDL_BYTESPERPIXEL(format);
  return bytes > 0 ? bytes * 8 : static_cast<int32_t>(SDL_BITSPERPIXEL(format));
}

SDisplayMode ModeOf(const SDL_DisplayMode& sdl) {
  return {sdl.w, sdl.h, BitsPerPixelOf(sdl.format), sdl.refresh_rate};
}

bool SameMode(const SDisplayMode& a, const SDisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
         a.refreshRate == b.refreshRate;
}

}  // namespace

bool CSdlVideo::GetMode(int32_t index, SDisplayMode& mode) {
  SDL_DisplayMode sdl;
  if (!SDL_WasInit(SDL_INIT_VIDEO) || index < 0 || SDL_GetDisplayMode(0, index, &sdl) != 0) return false;
  mode = ModeOf(sdl);
  return true;
}

bool CSdlVideo::TestMode(const SDisplayMode& mode) {
  SDL_DisplayMode sdl;
  return FindListed(mode, sdl);
}

// Only a mode the display lists is accepted. A window that is full screen now changes at once;
// otherwise the mode is just kept for the next full-screen window.
bool CSdlVideo::SwitchToMode(const SDisplayMode& mode) {
  SDL_DisplayMode sdl;
  if (!FindListed(mode, sdl)) return false;
  if (m_window && m_shape == EWindowShape::Fullscreen && SDL_SetWindowDisplayMode(m_window, &sdl) != 0)
    return false;
  // Reached only after SDL has taken the mode, so a refused switch leaves the earlier choice
  // standing.
  m_mode = sdl;
  m_haveMode = true;
  return true;
}

void CSdlVideo::RestoreDesktopMode() {
  // Forgetting the choice keeps a later full-screen window from bringing the old mode back.
  m_haveMode = false;
  if (m_window && m_shape == EWindowShape::Fullscreen) SDL_SetWindowFullscreen(m_window, 0);
}

bool CSdlVideo::GetGammaRamp(WindowHandle window, SGammaRamp& ramp) {
  SDL_Window* sdl = SdlWindowOf(window);
  return sdl && SDL_GetWindowGammaRamp(sdl, ramp.red, ramp.green, ramp.blue) == 0;
}

bool CSdlVideo::SetGammaRamp(WindowHandle window, const SGammaRamp& ramp) {
  SDL_Window* sdl = SdlWindowOf(window);
  return sdl && SDL_SetWindowGammaRamp(sdl, ramp.red, ramp.green, ramp.blue) == 0;
}

// Hands back SDL's own record of the mode, since SDL_DisplayMode holds the exact pixel format,
// which SDisplayMode reduces to a bit count.
bool CSdlVideo::FindListed(const SDisplayMode& mode, SDL_DisplayMode& found) const {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode sdl;
    if (SDL_GetDisplayMode(0, i, &sdl) == 0 && SameMode(ModeOf(sdl), mode)) {
      found = sdl;
      return true;
    }
  }
  return false;
}

}  // namespace os::sdl

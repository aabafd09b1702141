// The entries of SDL's drivers in the platform layer's list: "sdl" runs on
// the video driver SDL picks (the user's SDL_VIDEODRIVER first), "offscreen"
// on SDL's offscreen driver, which draws without any display.
#include "os/Backends.h"
#include "os/sdl/SdlVideo.h"

namespace os {
namespace sdl {

bool CSdlVideo::StartVideo() const {
  // Signals are the program's own (CatchCloseSignals), and a window handed
  // over by the desktop session is drawn with OpenGL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  // A hint of normal priority: the user's SDL_VIDEODRIVER still wins.
  if (m_sdlDriver)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, m_sdlDriver);
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

namespace {

const SVideoDriver* MakeDefault() {
  static CSdlVideo video(nullptr);
  static const SVideoDriver driver{"sdl", &video, &video};
  return &driver;
}

constexpr char kOffscreen[] = "offscreen";

const SVideoDriver* MakeOffscreen() {
  static CSdlVideo video(kOffscreen);
  static const SVideoDriver driver{kOffscreen, &video, &video};
  return &driver;
}

}  // namespace
}  // namespace sdl

const SVideoBootstrap kSdlVideoBootstrap{"sdl", "the desktop's windows through SDL", sdl::MakeDefault};
const SVideoBootstrap kOffscreenVideoBootstrap{"offscreen", "SDL's drawing without a display",
                                               sdl::MakeOffscreen};

}  // namespace os

// The window in its three shapes through SDL. A desktop window is marked as
// the desktop's own (os/x11); a window handed over is drawn into instead.
#include <cstdint>

#include "os/Environment.h"
#include "os/sdl/SdlVideo.h"
#include "os/x11/X11Desktop.h"

// Xlib's headers come last: they define macros (None, Bool, Status) that
// must not reach the headers above.
#include <SDL_syswm.h>

namespace os::sdl {
namespace {

char g_desktopMarker = 0;

Uint32 TaskbarFlags(const SWindowDesc& desc) {
  return desc.showInTaskbar ? 0u : static_cast<Uint32>(SDL_WINDOW_SKIP_TASKBAR);
}

void SetPixelFormat(const SPixelFormat& format) {
  const bool sixteen = format.colourBits <= 16;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, sixteen ? 5 : 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, sixteen ? 6 : 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, sixteen ? 5 : 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

}  // namespace

WindowHandle DesktopHandle() {
  return reinterpret_cast<WindowHandle>(&g_desktopMarker);
}

SDL_Window* SdlWindowOf(WindowHandle window) {
  if (!window || window == DesktopHandle()) return nullptr;
  return reinterpret_cast<SDL_Window*>(window);
}

bool CSdlVideo::Initialise() {
  if (m_started) return true;
  if (!StartVideo()) return false;
  m_started = true;
  SDL_ShowCursor(m_cursorVisible ? SDL_ENABLE : SDL_DISABLE);
  return true;
}

void CSdlVideo::Shutdown() {
  if (!m_started) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  m_started = false;
  m_haveMode = false;
  m_text.Clear();
  m_haveWaited = false;
  m_watchedDisplay = nullptr;
}

WindowHandle CSdlVideo::GetDesktopWindow() {
  return DesktopHandle();
}

bool CSdlVideo::IsHandedOver(WindowHandle window) {
  return m_foreign && m_window && SdlWindowOf(window) == m_window;
}

bool CSdlVideo::GetWindowRect(WindowHandle window, SWindowRect& rect) {
  if (window == DesktopHandle()) return DesktopRect(rect);
  SDL_Window* sdl = SdlWindowOf(window);
  if (!sdl) return false;
  SDL_GetWindowPosition(sdl, &rect.x, &rect.y);
  SDL_GetWindowSize(sdl, &rect.width, &rect.height);
  return true;
}

WindowHandle CSdlVideo::CreateWindow(const SWindowDesc& desc) {
  if (!m_started || m_window) return nullptr;
  SetPixelFormat(desc.pixelFormat);
  SDL_Window* window = nullptr;
  switch (desc.shape) {
    case EWindowShape::Desktop:
      window = CreateDesktopWindow(desc);
      break;
    case EWindowShape::Fullscreen:
      window = SDL_CreateWindow(
          desc.title ? desc.title : "", 0, 0, desc.rect.width, desc.rect.height,
          TaskbarFlags(desc) | SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN);
      if (window && m_haveMode && SDL_SetWindowDisplayMode(window, &m_mode) != 0) {
        SDL_DestroyWindow(window);
        window = nullptr;
      }
      break;
    case EWindowShape::Windowed:
      window = SDL_CreateWindow(desc.title ? desc.title : "", desc.rect.x, desc.rect.y, desc.rect.width,
                                desc.rect.height, TaskbarFlags(desc) | SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      break;
  }
  if (!window) return nullptr;
  m_window = window;
  m_shape = desc.shape;
  ApplyScreenSaverRule();
  return reinterpret_cast<WindowHandle>(window);
}

void CSdlVideo::DestroyWindow(WindowHandle window) {
  SDL_Window* sdl = SdlWindowOf(window);
  if (!sdl) return;
  // A window that was handed over stays; SDL only lets go of it.
  SDL_DestroyWindow(sdl);
  if (sdl == m_window) {
    m_window = nullptr;
    m_foreign = false;
  }
}

void CSdlVideo::SetTopmost(WindowHandle window, bool topmost) {
  if (SDL_Window* sdl = SdlWindowOf(window)) SDL_SetWindowAlwaysOnTop(sdl, topmost ? SDL_TRUE : SDL_FALSE);
}

void CSdlVideo::ShowWindow(WindowHandle window) {
  if (SDL_Window* sdl = SdlWindowOf(window)) SDL_ShowWindow(sdl);
}

void CSdlVideo::RaiseWindow(WindowHandle window) {
  if (SDL_Window* sdl = SdlWindowOf(window)) SDL_RaiseWindow(sdl);
}

void CSdlVideo::FocusWindow(WindowHandle window) {
  if (SDL_Window* sdl = SdlWindowOf(window)) SDL_SetWindowInputFocus(sdl);
}

void CSdlVideo::MinimiseWindow(WindowHandle window) {
  if (SDL_Window* sdl = SdlWindowOf(window)) SDL_MinimizeWindow(sdl);
}

bool CSdlVideo::SetShape(WindowHandle window, EWindowShape shape, const SWindowRect& rect) {
  SDL_Window* sdl = SdlWindowOf(window);
  if (!sdl) return false;
  bool done = true;
  switch (shape) {
    case EWindowShape::Fullscreen:
      if (m_haveMode) done = SDL_SetWindowDisplayMode(sdl, &m_mode) == 0;
      SDL_SetWindowSize(sdl, rect.width, rect.height);
      done = SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0 && done;
      break;
    case EWindowShape::Windowed:
      done = SDL_SetWindowFullscreen(sdl, 0) == 0;
      SDL_SetWindowSize(sdl, rect.width, rect.height);
      SDL_SetWindowPosition(sdl, rect.x, rect.y);
      break;
    case EWindowShape::Desktop:
      // The desktop type is given at creation; a handed-over window keeps
      // the size its owner gave it.
      if (!m_foreign) {
        SDL_SetWindowPosition(sdl, rect.x, rect.y);
        SDL_SetWindowSize(sdl, rect.width, rect.height);
      }
      break;
  }
  if (sdl == m_window) {
    m_shape = shape;
    ApplyScreenSaverRule();
  }
  return done;
}

void CSdlVideo::ShowCursor(bool visible) {
  m_cursorVisible = visible;
  if (m_started) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

uint32_t CSdlVideo::HandedOverWindow() const {
  if (m_handedOver) return m_handedOver <= UINT32_MAX ? static_cast<uint32_t>(m_handedOver) : 0;
  return x11::ParseWindowId(EnvironmentVariable("XSCREENSAVER_WINDOW").c_str());
}

// The desktop covers every monitor; a window handed over stands for it when
// there is one.
bool CSdlVideo::DesktopRect(SWindowRect& rect) {
  if (const uint32_t handed = HandedOverWindow()) {
    if (x11::GetWindowGeometry(handed, rect.x, rect.y, rect.width, rect.height)) return true;
  }
  // The monitors can be asked before the video part runs.
  const bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!started && !StartVideo()) return false;
  bool any = false;
  SDL_Rect all{0, 0, 0, 0};
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    if (!any)
      all = bounds;
    else
      SDL_UnionRect(&all, &bounds, &all);
    any = true;
  }
  if (!started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!any) return false;
  rect = {all.x, all.y, all.w, all.h};
  return true;
}

SDL_Window* CSdlVideo::CreateDesktopWindow(const SWindowDesc& desc) {
  if (const uint32_t handed = HandedOverWindow()) {
    // A window that no longer exists cannot be drawn into; asking SDL for it
    // would end the process on the X error.
    SWindowRect ignored{};
    if (!x11::GetWindowGeometry(handed, ignored.x, ignored.y, ignored.width, ignored.height)) return nullptr;
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(handed)));
    if (window) m_foreign = true;
    return window;
  }
  SDL_Window* window = SDL_CreateWindow(
      desc.title ? desc.title : "", desc.rect.x, desc.rect.y, desc.rect.width, desc.rect.height,
      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
  if (!window) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
    x11::MarkAsDesktopWindow(info.info.x11.display, static_cast<uint32_t>(info.info.x11.window));
  return window;
}

// SDL keeps the screen saver and the monitor's power-off away while its video
// part runs. The wallpaper is never the window the user works in, so it lets
// them start; the other shapes keep them away.
void CSdlVideo::ApplyScreenSaverRule() const {
  if (m_shape == EWindowShape::Desktop)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

}  // namespace os::sdl

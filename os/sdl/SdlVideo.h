#pragma once
// The video driver on SDL2: the display's modes and gamma ramp (Display.cpp),
// the window in its three shapes (Window.cpp), its OpenGL context
// (OpenGL.cpp) and its events (Events.cpp, keys in Keyboard.cpp). One
// instance per SDL video driver it runs on (Driver.cpp). On X11 the desktop
// shape is a window of the desktop type (os/x11), or a window handed over.
#include <SDL.h>

#include <cstdint>

#include "os/TextEvents.h"
#include "os/Window.h"

namespace os::sdl {

// The virtual-key code of an SDL key (Keyboard.cpp); 0 for keys without one.
uint32_t VirtualKeyOf(const SDL_Keysym& key);

class CSdlVideo final : public IDisplay, public IWindowSystem {
 public:
  // sdlDriver names SDL's own video driver to run on; none leaves the choice
  // to SDL (and to the user's SDL_VIDEODRIVER).
  explicit CSdlVideo(const char* sdlDriver) : m_sdlDriver(sdlDriver) {}

  // IDisplay (Display.cpp)
  bool GetMode(int32_t index, SDisplayMode& mode) override;
  bool TestMode(const SDisplayMode& mode) override;
  bool SwitchToMode(const SDisplayMode& mode) override;
  void RestoreDesktopMode() override;
  bool GetGammaRamp(WindowHandle window, SGammaRamp& ramp) override;
  bool SetGammaRamp(WindowHandle window, const SGammaRamp& ramp) override;

  // IWindowSystem: the windows (Window.cpp)
  bool Initialise() override;
  void Shutdown() override;
  WindowHandle GetDesktopWindow() override;
  void HandOverWindow(uint64_t id) override { m_handedOver = id; }
  bool IsHandedOver(WindowHandle window) override;
  bool GetWindowRect(WindowHandle window, SWindowRect& rect) override;
  WindowHandle CreateWindow(const SWindowDesc& desc) override;
  void DestroyWindow(WindowHandle window) override;
  void SetTopmost(WindowHandle window, bool topmost) override;
  void ShowWindow(WindowHandle window) override;
  void RaiseWindow(WindowHandle window) override;
  void FocusWindow(WindowHandle window) override;
  void MinimiseWindow(WindowHandle window) override;
  bool SetShape(WindowHandle window, EWindowShape shape, const SWindowRect& rect) override;
  void ShowCursor(bool visible) override;

  // IWindowSystem: the OpenGL context (OpenGL.cpp)
  ContextHandle CreateContext(WindowHandle window) override;
  bool MakeCurrent(WindowHandle window, ContextHandle context) override;
  void DeleteContext(ContextHandle context) override;
  bool SetSwapInterval(int32_t interval) override;
  void SwapBuffers(WindowHandle window) override;
  GLProc GetProcAddress(const char* name) override;
  EGLWindowSystem CurrentWindowSystem() override;
  const char* WindowSystemExtensions() override;

  // IWindowSystem: events (Events.cpp)
  bool PollEvent(SWindowEvent& event) override;
  bool WaitEvent(int32_t timeoutMs) override;

  // IWindowSystem: the desktop's state (Desktop.cpp)
  bool GetDesktopState(WindowHandle window, bool withWindows, SDesktopState& state) override;

 private:
  // Starts SDL's video part on the chosen driver (Driver.cpp).
  bool StartVideo() const;
  bool FindListed(const SDisplayMode& mode, SDL_DisplayMode& found) const;
  bool DesktopRect(SWindowRect& rect);
  SDL_Window* CreateDesktopWindow(const SWindowDesc& desc);
  // The window handed over: by HandOverWindow, else by the desktop session.
  uint32_t HandedOverWindow() const;
  void ApplyScreenSaverRule() const;
  // The event WaitEvent took first, then SDL's queue.
  bool NextEvent(SDL_Event& sdl);

  const char* m_sdlDriver;
  bool m_started = false;
  bool m_cursorVisible = true;
  SDL_Window* m_window = nullptr;
  EWindowShape m_shape = EWindowShape::Windowed;
  bool m_foreign = false;
  uint64_t m_handedOver = 0;
  bool m_haveMode = false;
  SDL_DisplayMode m_mode{};
  CTextEventQueue m_text;
  SDL_Event m_waited{};
  bool m_haveWaited = false;
  void* m_watchedDisplay = nullptr;  // the X connection whose desktop is watched
};

// The handle of the desktop, and the SDL window of a handle (none for the desktop).
WindowHandle DesktopHandle();
SDL_Window* SdlWindowOf(WindowHandle window);

}  // namespace os::sdl

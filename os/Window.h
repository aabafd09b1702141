#pragma once
// The player's one window with its OpenGL context, in three shapes: full
// screen in a chosen video mode, an ordinary top-level window of a client
// size, or the desktop (wallpaper) window that covers every monitor below all
// other windows. Events come back as a small portable record.
//
// The operations belong to a video driver: a table of operations, the display
// of os/Display.h and the window system below, chosen at run time. The
// platform's own driver (SDL) is active unless another one is installed;
// tests install a fake one.
#include <cstdint>

#include "os/Display.h"
#include "os/GL.h"

namespace os {

struct SDesktopState;

// A backend's rendering context, opaque to the program logic.
struct SOpaqueContext;
using ContextHandle = SOpaqueContext*;

enum class EWindowShape : int32_t { Fullscreen = 0, Windowed = 1, Desktop = 2 };

// What the rendering context is asked for; every value is a minimum.
struct SPixelFormat {
  int32_t colourBits;  // 16 (5-6-5) or 32 (8-8-8)
  int32_t depthBits;
  int32_t stencilBits;
  bool doubleBuffer;
};

// A window's rectangle on the screen.
struct SWindowRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// How a window is to be made. The rectangle is the client area; a desktop
// window takes the rectangle of the desktop (GetWindowRect of
// GetDesktopWindow), a full-screen one the size of the mode switched to.
struct SWindowDesc {
  EWindowShape shape;
  const char* title;
  SWindowRect rect;
  SPixelFormat pixelFormat;
  bool showInTaskbar;  // false keeps the window off taskbars and pagers
};

// One event of the window.
struct SWindowEvent {
  enum EType : int32_t {
    Close_ = 0,           // the window's close request (window manager, Alt+F4, a signal)
    KeyDown_ = 1,         // a key went down (auto-repeat included); code = virtual-key code
    Character_ = 2,       // a character was typed; code = character code (0..255)
    DesktopChanged_ = 3,  // windows, monitors or the screen saver changed (GetDesktopState)
  };
  EType type;
  uint32_t code;
};

class IWindowSystem {
 public:
  virtual ~IWindowSystem() = default;

  // Starts and stops the video part. Shutdown is harmless when not started.
  virtual bool Initialise() = 0;
  virtual void Shutdown() = 0;

  // The desktop as a parent window (the wallpaper's parent). Its rectangle
  // covers every monitor, or is that of the window handed over: the one given
  // to HandOverWindow, else the one the desktop session names in
  // XSCREENSAVER_WINDOW.
  virtual WindowHandle GetDesktopWindow() = 0;
  // The window of another program (its window-system id) that the desktop
  // shape draws into instead of making a window of its own; 0 leaves the
  // choice to the desktop session again.
  virtual void HandOverWindow(uint64_t id) = 0;
  // True when `window` is a window handed over, drawn into in the desktop
  // shape: its owner gives its size, and SetShape leaves the size alone.
  virtual bool IsHandedOver(WindowHandle window) = 0;
  virtual bool GetWindowRect(WindowHandle window, SWindowRect& rect) = 0;

  // Makes the window, hidden and without a context; none on failure.
  virtual WindowHandle CreateWindow(const SWindowDesc& desc) = 0;
  virtual void DestroyWindow(WindowHandle window) = 0;

  // Keeps the window above all others (or no longer).
  virtual void SetTopmost(WindowHandle window, bool topmost) = 0;
  virtual void ShowWindow(WindowHandle window) = 0;
  // Brings the window to the front, and gives it the keyboard focus.
  virtual void RaiseWindow(WindowHandle window) = 0;
  virtual void FocusWindow(WindowHandle window) = 0;
  virtual void MinimiseWindow(WindowHandle window) = 0;
  // Gives an existing window another shape and rectangle (a video-mode
  // change); a full-screen shape takes the mode last switched to.
  virtual bool SetShape(WindowHandle window, EWindowShape shape, const SWindowRect& rect) = 0;

  // Shows or hides the mouse cursor over the program's windows; the choice
  // also holds for windows made later.
  virtual void ShowCursor(bool visible) = 0;

  // The OpenGL compatibility context of a window; none on failure.
  virtual ContextHandle CreateContext(WindowHandle window) = 0;
  // Makes the context current on this thread; none and none releases it.
  virtual bool MakeCurrent(WindowHandle window, ContextHandle context) = 0;
  virtual void DeleteContext(ContextHandle context) = 0;
  // Swap interval of the current context (0 off, 1 vertical sync).
  virtual bool SetSwapInterval(int32_t interval) = 0;
  virtual void SwapBuffers(WindowHandle window) = 0;
  // The entry point of an OpenGL or window-system function of the current
  // context; none when the driver does not have it.
  virtual GLProc GetProcAddress(const char* name) = 0;
  // The window system the current context was made with, and its extension
  // string (none when it cannot be had; valid while the context lives).
  virtual EGLWindowSystem CurrentWindowSystem() = 0;
  virtual const char* WindowSystemExtensions() = 0;

  // Takes the next event of the program's windows; false when none waits.
  virtual bool PollEvent(SWindowEvent& event) = 0;
  // Sleeps until an event of the program's windows waits or timeoutMs
  // milliseconds have passed (0 does not sleep); true when one waits. The
  // event stays for PollEvent. A close request by signal ends the sleep no
  // later than the time-out.
  virtual bool WaitEvent(int32_t timeoutMs) = 0;

  // The monitors, the windows above `window` and the blanked screen, as
  // os/Desktop.h describes them (withWindows false leaves the windows out, a
  // cheaper query). A DesktopChanged_ event follows every change after the
  // first call, except a change of the monitors' power, which has no event.
  // False (and state.known false) when the window system cannot tell.
  virtual bool GetDesktopState(WindowHandle window, bool withWindows, SDesktopState& state) = 0;
};

// A video driver: its name and its two halves (not owned).
struct SVideoDriver {
  const char* name;
  IDisplay* display;
  IWindowSystem* windows;
};

// One entry of the list of video drivers that the platform layer offers: the
// name it is chosen by, one line about it, and how its backend makes it (none
// when it cannot run in this build). Each backend fills its own entry.
struct SVideoBootstrap {
  const char* name;
  const char* description;
  const SVideoDriver* (*create)();
};

// The drivers of this build, in the order of preference: "sdl" (the desktop's
// windows through SDL), "offscreen" (SDL's drawing without any display) and
// "fake" (a stand-in without windows, for tests). Ends with none.
const SVideoBootstrap* const* VideoBootstraps();

// Makes the driver of that name the active one for every later call; none or
// "" chooses the first of the list. False, leaving the choice as it was, when
// no driver has the name or it cannot be made.
bool SelectVideoDriver(const char* name);

// Installs a driver for every later call; none returns to the first of the
// list. The driver must outlive its use.
void InstallVideoDriver(const SVideoDriver* driver);
const SVideoDriver& ActiveVideoDriver();
IWindowSystem& ActiveWindowSystem();

// Close requests by signal: after CatchCloseSignals, SIGINT, SIGTERM and
// SIGHUP no longer end the process but leave a close request that
// TakeCloseSignal reports once. The calls nest: the previous handlers come
// back when every CatchCloseSignals has had its ReleaseCloseSignals, so a
// program that catches them from its first instruction keeps them caught
// while its window comes and goes. A release without a catch is harmless.
void CatchCloseSignals();
void ReleaseCloseSignals();
bool TakeCloseSignal();
// Becomes readable when a close signal has arrived, for a program that waits
// on an event loop (os/CloseRequests.h) instead of asking every frame; -1 while
// the signals are not caught. TakeCloseSignal empties it.
int CloseSignalDescriptor();

}  // namespace os

#pragma once
// The display as the player's window sees it: the list of full-screen video
// modes, switching to one of them and back to the desktop's own mode, and the
// gamma ramp. The operations belong to the video driver that is installed
// (os/Window.h); the window code reaches them through ActiveDisplay().
#include <cstdint>

namespace os {

// A backend's window, opaque to the program logic (see os/Window.h).
struct SOpaqueWindow;
using WindowHandle = SOpaqueWindow*;

// One full-screen video mode of the display. bitsPerPixel is the storage size
// of one pixel of the mode's pixel format (32 for 8-bit red, green and blue
// kept in four bytes, 16 for the 5-6-5 and 5-5-5 formats).
struct SDisplayMode {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  int32_t refreshRate;  // Hz; 0 when the display does not say
};

// The three colour ramps of the display, 256 entries each.
struct SGammaRamp {
  uint16_t red[256];
  uint16_t green[256];
  uint16_t blue[256];
};

class IDisplay {
 public:
  virtual ~IDisplay() = default;

  // The display's full-screen modes, numbered from 0; false once the number
  // is past the end of the list (or the video part is not running).
  virtual bool GetMode(int32_t index, SDisplayMode& mode) = 0;
  // True when the mode, with all four values, is in the list.
  virtual bool TestMode(const SDisplayMode& mode) = 0;
  // Puts the display into a listed mode for the full-screen window; false when
  // the mode is not listed or the display refuses it.
  virtual bool SwitchToMode(const SDisplayMode& mode) = 0;
  // Back to the desktop's own mode; harmless when it is in it already.
  virtual void RestoreDesktopMode() = 0;
  // The ramp that applies to a window; false when the display keeps none.
  virtual bool GetGammaRamp(WindowHandle window, SGammaRamp& ramp) = 0;
  // Sets the ramp for a window; false when the display refuses ramps.
  virtual bool SetGammaRamp(WindowHandle window, const SGammaRamp& ramp) = 0;
};

// The display of the installed video driver.
IDisplay& ActiveDisplay();

}  // namespace os

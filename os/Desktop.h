#pragma once
// What the window system tells about the desktop around the wallpaper: the
// monitors, the windows that lie above the wallpaper, and whether the screen
// is blanked. The wallpaper stops drawing when nobody can see it; the rules
// live in the engine (engine/platform/DesktopVisibility.h), the facts come
// from the video driver (os/Window.h, GetDesktopState).
#include <cstdint>

#include "os/Window.h"

namespace os {

constexpr int kMaxMonitors = 16;
constexpr int kMaxCoveringWindows = 256;

// A mapped window above the wallpaper, in root coordinates (its border
// included). fullscreen: the window, or the client it frames, is in the
// window manager's full-screen state.
struct SCoveringWindow {
  SWindowRect rect;
  bool fullscreen;
};

struct SDesktopState {
  // False when the window system cannot tell (no X11): nothing else holds.
  bool known = false;
  // The screen saver is active or the monitors are powered off.
  bool blanked = false;
  // Each monitor's area on the root window; none when the display does not
  // list monitors (the wallpaper's window then stands for the one monitor).
  int32_t monitorCount = 0;
  SWindowRect monitors[kMaxMonitors]{};
  // The windows above the wallpaper, lowest first. When there are more than
  // kMaxCoveringWindows, the topmost ones are kept.
  int32_t windowCount = 0;
  SCoveringWindow windows[kMaxCoveringWindows]{};
};

}  // namespace os

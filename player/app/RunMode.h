#pragma once
// How one start of the player is to run, chosen once from its command line.
#include <cstdint>
#include <string>

enum class RunMode : int32_t {
  Silent = 0,               // own top-level window, no soundtrack, never ends on input
  Screensaver = 1,          // own top-level window, ends on the chosen input events
  ScreensaverSettings = 2,  // the screensaver settings dialog
  Wallpaper = 3,            // behind the user's windows, covering the desktop
  WallpaperSettings = 4,    // the wallpaper settings dialog
  Windowed = 5,             // own top-level window, neither screensaver nor silent
  Preview = 6,              // drawn into a window handed in by its X11 id, silent
};

struct SRunChoice {
  RunMode mode = RunMode::WallpaperSettings;
  bool desktopParent = false;  // the engine window becomes a child of the desktop
  bool forceWindowed = false;  // an ordinary window whatever v_fullscreen says
  uint64_t previewWindow = 0;  // Preview: the X11 window to draw into
  bool valid = true;           // false: the switch needs a value that is missing or wrong
};

// The text behind the program name: the arguments joined by single blanks.
std::string JoinArguments(int argc, const char* const* argv);

// Only the first two characters of the text count, except that "/p" reads the
// window id behind it (decimal or 0x hexadecimal, after blanks or a colon).
//   no "/" first, "/c", "/C"  -> WallpaperSettings
//   "/s", "/S"                -> Wallpaper, parent = the desktop
//   "/w", "/W"                -> Windowed, never full screen
//   "/p ID", "/P ID"          -> Preview into window ID (invalid without an id)
//   "/" and anything else     -> Windowed
SRunChoice ChooseRunMode(const char* commandLine);

bool IsRunningMode(RunMode mode);     // the theme runs (no dialog)
bool IsScreensaverRun(RunMode mode);  // the scene's screensaver flag
bool IsSilentRun(RunMode mode);       // the scene's silent flag

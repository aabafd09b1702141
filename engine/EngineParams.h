#pragma once
// The start-up parameters of the engine, filled by the program that runs it and
// copied by CEngine::Initialise.
#include <cstdint>

#include "os/Display.h"

struct SEngineParams {
  // Product name: log file name and log title, configuration file name,
  // window title. None starts the engine as "Ovrana Engine" 0.41.
  const char* name = nullptr;
  int32_t version = 0;  // version times 100: 100 is shown as 1.00
  // Folder of the HTML log; none = the program's folder.
  const char* logFolder = nullptr;
  // Folder of the configuration file; none = "<name>.ini" beside the program.
  const char* configFolder = nullptr;
  // Folder of the pack files; none = "pack0.pak" ... "pack9.pak" beside the program.
  const char* packFolder = nullptr;
  bool cursorVisible = true;   // keep the mouse cursor visible in the engine window
  bool showInTaskbar = false;  // false keeps the window off taskbars and pagers
  // Parent of the engine window; a parent makes it a window that fills the
  // parent (the desktop, for the wallpaper).
  os::WindowHandle parentWindow = nullptr;
  // Never full screen, whatever v_fullscreen says; the saved value is kept.
  bool forceWindowed = false;
};

#pragma once
// The start-up parameters of the engine, filled by the program that runs it and
// copied by CEngine::Initialise.
#include <cstdint>

#include "os/Display.h"

class CResolutionSource;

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
  // Vertical sync off for the run, whatever v_vsync says; the saved value is kept.
  bool forceNoVsync = false;
  // The configuration file is read but never written back.
  bool noSave = false;
  // Title of the engine window; none = the version string.
  const char* title = nullptr;
  // Only the managers that draw a scene, from the messages to the renderer:
  // no input devices, no screen capture, no soundtrack.
  bool sceneOnly = false;
  // A surface whose OpenGL context the caller has made current (a test's
  // context, a benchmark's own window): the engine makes no window, starts gl
  // on that context, and its cameras and capture take the surface's size.
  // The caller swaps the buffers; Frame and WaitForFrame need the engine's
  // own window.
  CResolutionSource* surface = nullptr;

  // The scene's managers drawing on the caller's surface, the log, the
  // configuration and the packs in one folder, nothing saved: the engine of a
  // drawing test or a benchmark.
  static SEngineParams SceneOnSurface(const char* name, const char* folder, CResolutionSource* surface) {
    SEngineParams params;
    params.name = name;
    params.logFolder = params.configFolder = params.packFolder = folder;
    params.noSave = true;
    params.sceneOnly = true;
    params.surface = surface;
    return params;
  }
};

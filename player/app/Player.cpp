#include "player/app/Player.h"

#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Exceptions.h"
#include "os/MessageBox.h"
#include "os/Session.h"
#include "os/Window.h"
#include "player/app/SettingsFile.h"
#include "player/scene/Scene.h"
#include "shared/catalogue/ProductCatalogue.h"

namespace {

constexpr const char* kMissingRecordText = "Error code: 91! Please, reinstall product.";
constexpr const char* kBadPreviewText =
    "The switch /p needs the id of the window to draw into, for example /p 0x1a00004.";

// The engine of the run, for the end of a run whose display is gone.
CEngine* g_runningEngine = nullptr;

void EndRunWithoutDisplay() {
  if (g_runningEngine) g_runningEngine->EndAfterLostDisplay();
}

// The close signals have been caught since the first instruction of main (a
// signal during the start still ends the run in order). Before a box or a
// dialog, which waits for the user outside the engine's loop, they end the
// process again as they normally do; false when one came in the meantime.
bool StopCatchingCloseSignals() {
  os::ReleaseCloseSignals();
  return !os::TakeCloseSignal();
}

}  // namespace

bool IsThemeInstalled() {
  CProductCatalogue catalogue;
  catalogue.Load();
  const bool installed = catalogue.FindByName(kProductName, kWallpaperKind) >= 0;
  catalogue.Release();
  return installed;
}

SEngineParams MakeEngineParams(const SRunChoice& choice) {
  SEngineParams params;
  params.name = kProductName;
  params.version = kProductVersion;
  params.logFolder = nullptr;
  params.configFolder = nullptr;
  params.packFolder = nullptr;
  params.cursorVisible = true;
  params.showInTaskbar = false;
  params.parentWindow = choice.desktopParent ? os::ActiveWindowSystem().GetDesktopWindow() : nullptr;
  params.forceWindowed = choice.forceWindowed;
  return params;
}

int RunTheme(CEngine& engine, const SEngineParams& params, const SRunChoice& choice) {
  CScene scene;
  g_runningEngine = &engine;
  os::OnDisplayLost(EndRunWithoutDisplay);
  const auto ended = [] {
    os::OnDisplayLost(nullptr);
    g_runningEngine = nullptr;
  };
  try {
    engine.Initialise(params);
    scene.Create(&engine, IsScreensaverRun(choice.mode), IsSilentRun(choice.mode));
    COpenGLWindow& window = *engine.GetWindow();
    do {
      if (!window.DispatchEvent() && engine.WaitForFrame()) {
        // The hands show the time of the pass before a frame; after a pause
        // that pass lies long ago, so the clock is set before the frame too.
        if (engine.TakeResumed()) scene.UpdateClock();
        engine.Frame();
        scene.UpdateClock();
      }
    } while (!engine.IsExitRequested());
    scene.Destroy();
    engine.Shutdown();
  } catch (const SFatalErrorExceptionStruct& error) {
    scene.Destroy();
    try {
      engine.Shutdown();
    } catch (const SFatalErrorExceptionStruct&) {
      // The log holds the second error; the box shows the first.
    }
    ended();
    if (StopCatchingCloseSignals())
      os::ShowMessageBox("Fatal Error", error.message, os::EMessageBoxKind::Error);
    return kExitFatal;
  }
  ended();
  return kExitDone;
}

int RunPlayer(int argc, const char* const* argv, const SSettingsDialogHost& dialogs) {
  const std::string commandLine = JoinArguments(argc, argv);

  // 1-2. The theme must be installed; nothing else starts otherwise.
  if (!IsThemeInstalled()) {
    if (StopCatchingCloseSignals())
      os::ShowMessageBox("Error", kMissingRecordText, os::EMessageBoxKind::Error);
    return kExitDone;
  }
  // The mode depends on nothing read below, so a settings dialog that cannot
  // be shown ends the start before anything is written.
  const SRunChoice choice = ChooseRunMode(commandLine.c_str());
  if (choice.valid && !IsRunningMode(choice.mode)) {
    std::string reason;
    if (!dialogs.canShow(reason)) {
      std::fprintf(stderr, "%s: cannot show the settings dialog: %s\n", kProductName, reason.c_str());
      return kExitNoDisplay;
    }
  }
  // 3. The theme's own settings (written with the defaults on a first start).
  ReadSettings();

  // 5. The engine is constructed, not yet initialised.
  CEngine engine;
  // 6. The resolution names the screensaver settings index.
  FillResolutionNames(g_resolutionNames);

  // 7. The mode (chosen above).
  if (!choice.valid) {
    if (StopCatchingCloseSignals())
      os::ShowMessageBox(kProductName, kBadPreviewText, os::EMessageBoxKind::Error);
    return kExitCommandLine;
  }
  // 8. The settings dialogs.
  if (choice.mode == RunMode::WallpaperSettings) {
    if (StopCatchingCloseSignals()) dialogs.runWallpaper(g_wallpaperSettings, SSettingsFiles::ForProgram());
    return kExitDone;
  }
  if (choice.mode == RunMode::ScreensaverSettings) {
    if (StopCatchingCloseSignals())
      dialogs.runScreensaver(g_screensaverSettings, g_resolutionNames, SSettingsFiles::ForProgram());
    return kExitDone;
  }
  if (choice.mode == RunMode::Preview) os::ActiveWindowSystem().HandOverWindow(choice.previewWindow);

  // 4. The start-up parameters of the run.
  const SEngineParams params = MakeEngineParams(choice);
  return RunTheme(engine, params, choice);
}

#pragma once
// The whole life of one start of the Emberlyn program: the catalogue check,
// the theme's settings, the run mode, and either a settings dialog or the run
// of the theme with the engine's frame loop.
#include "engine/EngineParams.h"
#include "player/app/RunMode.h"
#include "player/app/SettingsFile.h"

class CEngine;

// Exit codes of the program.
constexpr int kExitDone = 0;         // after a run, a dialog, or the missing-record box
constexpr int kExitFatal = 1;        // after a fatal error
constexpr int kExitCommandLine = 2;  // a switch with a missing or wrong value
constexpr int kExitNoDisplay = 1;    // a settings dialog with no display to show it on

constexpr const char* kProductName = "Emberlyn";
constexpr int32_t kProductVersion = 100;
constexpr int32_t kWallpaperKind = 1;

// True when the product catalogue holds the theme's record (the name
// "Emberlyn", ignoring case, of kind 1).
bool IsThemeInstalled();

// The start-up parameters of a run in the chosen mode.
SEngineParams MakeEngineParams(const SRunChoice& choice);

// Runs the theme: initialise, the frame loop until "exit" is pending, shut
// down. A fatal error shuts down and shows its text in a "Fatal Error" box.
int RunTheme(CEngine& engine, const SEngineParams& params, const SRunChoice& choice);

// The settings dialogs, which the program's user-interface layer supplies
// (player/dialogs), so that this logic stays free of any toolkit.
struct SSettingsDialogHost {
  // False, with the reason, when no dialog can be shown (no display).
  bool (*canShow)(std::string& reason);
  // Run one dialog modally; they return when it is closed, having written
  // the record and its configuration lines on OK.
  void (*runWallpaper)(SWallpaperSettings& record, const SSettingsFiles& files);
  void (*runScreensaver)(SScreensaverSettings& record, const char (&names)[kResolutionCount][256],
                         const SSettingsFiles& files);
};

// The program: argv[1..] joined by blanks is the command line.
int RunPlayer(int argc, const char* const* argv, const SSettingsDialogHost& dialogs);

#pragma once
// The whole life of one start of the Emberlyn program: the catalogue check,
// the theme's settings, the run mode, and either a settings dialog or the run
// of the theme with the engine's frame loop.
#include "engine/EngineParams.h"
#include "player/app/RunMode.h"

class CEngine;

// Exit codes of the program.
constexpr int kExitDone = 0;         // after a run, a dialog, or the missing-record box
constexpr int kExitFatal = 1;        // after a fatal error
constexpr int kExitCommandLine = 2;  // a switch with a missing or wrong value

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

// The program: argv[1..] joined by blanks is the command line.
int RunPlayer(int argc, const char* const* argv);

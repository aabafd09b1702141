#pragma once
// When the wallpaper is seen: the rules that turn the desktop's state (its
// monitors, the windows above the wallpaper, a blanked screen) into whether
// drawing and the soundtrack pause, and into the areas of the window that
// each monitor shows. Plain logic: the state is handed in.
#include <cstdint>

#include "engine/render/Camera.h"
#include "os/Desktop.h"

// True when the windows' rectangles together cover every point of area. An
// empty area counts as covered.
bool IsAreaCovered(const os::SWindowRect& area, const os::SCoveringWindow* windows, int32_t count);

// The parts of the wallpaper window (its rectangle on the root window) that
// the monitors show, in root coordinates: each monitor's rectangle clipped
// to the window, monitors outside it left out. With no monitor inside the
// window (none listed, or a window handed over in a place of its own) the
// window itself is the one area. Returns the number written (at most max).
int32_t VisibleAreas(const os::SDesktopState& state, const os::SWindowRect& window, os::SWindowRect* areas,
                     int32_t max);

struct SVisibility {
  bool drawingPaused;  // nobody can see any part of the wallpaper
  bool musicPaused;    // a full-screen window fills a monitor
};

// pauseCovered and pauseMusic are the user's switches. Drawing pauses while
// the screen is blanked or every visible area is covered; the soundtrack
// while a window in the full-screen state covers a whole area (an ordinary
// maximised window does not). A state that is not known pauses nothing.
SVisibility JudgeVisibility(const os::SDesktopState& state, const os::SWindowRect& window, bool pauseCovered,
                            bool pauseMusic);

// The views to draw: one per visible area, each with that monitor's size,
// or with span one view of the whole window. Returns the count (at least 1
// for a window with a size; at most max).
int32_t MonitorViews(const os::SDesktopState& state, const os::SWindowRect& window, bool span,
                     SViewArea* views, int32_t max);

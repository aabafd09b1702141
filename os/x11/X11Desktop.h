#pragma once
// The X11 pieces of the desktop (wallpaper) window: the window that a
// screensaver daemon or wallpaper wrapper hands over in XSCREENSAVER_WINDOW,
// and the properties that make a window the desktop. Xlib types stay inside
// this folder; callers pass the display connection as an opaque pointer.
#include <cstdint>

namespace os::x11 {

// The window id written in decimal or in hexadecimal with "0x"; 0 when the
// text is empty, not a number, has trailing characters or is out of range.
uint32_t ParseWindowId(const char* text);

// Position (on the root window) and size of a window of the display named by
// DISPLAY; false when there is no such window or no display. X errors of the
// query are caught, so a stale id never ends the process.
bool GetWindowGeometry(uint32_t window, int32_t& x, int32_t& y, int32_t& width, int32_t& height);

// Makes a window that is not mapped yet the desktop window: type
// _NET_WM_WINDOW_TYPE_DESKTOP, on every workspace (_NET_WM_DESKTOP
// 0xFFFFFFFF), below all other windows and skipped by taskbars and pagers.
// display is the Xlib connection (Display*) that owns the window.
bool MarkAsDesktopWindow(void* display, uint32_t window);

}  // namespace os::x11

namespace os {
struct SDesktopState;
}

namespace os::x11 {

// Starts watching the desktop on a connection (Display*): windows mapped,
// moved, restacked or unmapped on the root window, monitors added, removed or
// resized (XRandR), the screen saver turning on or off. Harmless when
// repeated; false when the root window cannot be watched.
bool WatchDesktop(void* display);
// True when an event of that connection (an XEvent*) is one of the changes
// WatchDesktop asked for.
bool IsDesktopEvent(void* display, const void* event);
// The desktop around `window` (any window of the connection; its top-level
// ancestor decides which windows lie above it). X errors of windows that
// vanish during the query are caught.
bool ReadDesktopState(void* display, uint32_t window, bool withWindows, SDesktopState& state);

}  // namespace os::x11

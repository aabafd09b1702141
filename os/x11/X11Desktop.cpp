/*
 * Reads a window id from text, finds where that window lies on the screen, and writes the
 * properties that make a window the desktop. The geometry query opens and closes its own
 * connection on each call, while the marking uses the caller's and leaves it open. Both wrap their
 * requests in a CaughtErrors object and count its Failed() in the result. Zero means no window:
 * the parser returns it for bad text and the other two refuse it.
 */
#include "os/x11/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include "os/x11/X11Errors.h"

namespace os::x11 {

uint32_t ParseWindowId(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  int base = 10;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text += 2;
  }
  if (!*text) return 0;
  // strtoull alone would accept a sign or leading blanks, so the characters are checked first:
  // "0x1A" gives 26, "1A" gives 0.
  for (const char* p = text; *p; ++p) {
    const bool digit = *p >= '0' && *p <= '9';
    const bool hex = (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F');
    if (!(digit || (base == 16 && hex))) return 0;
  }
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, base);
  // A number too large for strtoull comes back as its maximum, so the range test refuses it too.
  if (!end || *end || value > 0xFFFFFFFFull) return 0;
  return static_cast<uint32_t>(value);
}

bool GetWindowGeometry(uint32_t window, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  if (!window) return false;
  ::Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool found = false;
  {
    CaughtErrors errors(display);
    XWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    const Status status = XGetWindowAttributes(display, window, &attributes);
    if (status != 0 && !errors.Failed()) {
      int rootX = 0;
      int rootY = 0;
      ::Window child = 0;
      // attributes.x and y are relative to the parent, so the window's origin is translated to the
      // root; they serve only as a fallback.
      if (XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY, &child) &&
          !errors.Failed()) {
        x = rootX;
        y = rootY;
      } else {
        x = attributes.x;
        y = attributes.y;
      }
      width = attributes.width;
      height = attributes.height;
      found = width > 0 && height > 0;
    }
  }
  XCloseDisplay(display);
  return found;
}

bool MarkAsDesktopWindow(void* displayPointer, uint32_t window) {
  auto* display = static_cast<::Display*>(displayPointer);
  if (!display || !window) return false;
  CaughtErrors errors(display);
  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  const Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  Atom states[3] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                    XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False),
                    XInternAtom(display, "_NET_WM_STATE_BELOW", False)};
  // Format-32 properties are handed to Xlib as arrays of long.
  long everyWorkspace = 0xFFFFFFFFL;
  XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&desktopType), 1);
  XChangeProperty(display, window, desktop, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&everyWorkspace), 1);
  // Window managers read this list when the window is mapped; afterwards, state changes go through
  // client messages to the root window.
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states), 3);
  return !errors.Failed();
}

}  // namespace os::x11

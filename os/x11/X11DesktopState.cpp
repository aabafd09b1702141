// The desktop around the wallpaper on X11: the monitors (XRandR), the mapped
// windows above the wallpaper's top-level window with their full-screen
// state, and the screen saver extension's and DPMS's word on whether the
// screen is blanked. The root window's structure events, XRandR's and the
// screen saver's notifications tell when to look again.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include <cstring>

#include "os/Desktop.h"
#include "os/x11/X11Desktop.h"
#include "os/x11/X11Errors.h"

namespace os::x11 {
namespace {

// The connection watched and its extensions' event numbers (-1 when absent).
::Display* g_watched = nullptr;
int g_randrEvent = -1;
int g_saverEvent = -1;

bool HasAtom(::Display* display, ::Window window, Atom property, Atom wanted) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) != Success ||
      !data)
    return false;
  bool found = false;
  if (format == 32) {
    const auto* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = static_cast<Atom>(atoms[i]) == wanted;
  }
  XFree(data);
  return found;
}

// A top-level window is full screen when it, or the client it frames (one or
// two levels down, as window managers reparent), says so.
bool IsFullscreen(::Display* display, ::Window window, Atom state, Atom fullscreen, int depth) {
  if (HasAtom(display, window, state, fullscreen)) return true;
  if (depth == 0) return false;
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i)
    found = IsFullscreen(display, children[i], state, fullscreen, depth - 1);
  if (children) XFree(children);
  return found;
}

// The child of the root window that holds `window`.
::Window TopLevelOf(::Display* display, ::Window window, ::Window root) {
  ::Window current = window;
  for (int guard = 0; guard < 64 && current; ++guard) {
    ::Window rootOut = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, current, &rootOut, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
  return 0;
}

bool ReadBlanked(::Display* display, ::Window root) {
  int eventBase = 0;
  int errorBase = 0;
  if (XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
    XScreenSaverInfo info;
    std::memset(&info, 0, sizeof info);
    if (XScreenSaverQueryInfo(display, root, &info) && info.state == ScreenSaverOn) return true;
  }
  if (DPMSQueryExtension(display, &eventBase, &errorBase) && DPMSCapable(display)) {
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (DPMSInfo(display, &level, &enabled) && enabled && level != DPMSModeOn) return true;
  }
  return false;
}

void ReadMonitors(::Display* display, ::Window root, SDesktopState& state) {
  state.monitorCount = 0;
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
      (major < 1 || (major == 1 && minor < 5)))
    return;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  if (!monitors) return;
  for (int i = 0; i < count && state.monitorCount < kMaxMonitors; ++i) {
    if (monitors[i].width <= 0 || monitors[i].height <= 0) continue;
    state.monitors[state.monitorCount++] = {monitors[i].x, monitors[i].y, monitors[i].width,
                                            monitors[i].height};
  }
  XRRFreeMonitors(monitors);
}

void ReadWindows(::Display* display, ::Window root, ::Window ours, SDesktopState& state) {
  state.windowCount = 0;
  const ::Window top = TopLevelOf(display, ours, root);
  ::Window rootOut = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &rootOut, &parent, &children, &count)) return;
  const Atom wmState = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  // Children come lowest first; only those above our window can hide it.
  unsigned int first = 0;
  for (unsigned int i = 0; i < count; ++i)
    if (children[i] == top) first = i + 1;
  // When there are more than the state holds, the topmost ones count.
  if (count - first > static_cast<unsigned int>(kMaxCoveringWindows)) first = count - kMaxCoveringWindows;
  for (unsigned int i = first; i < count; ++i) {
    XWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) continue;
    SCoveringWindow& window = state.windows[state.windowCount++];
    window.rect = {attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                   attributes.height + 2 * attributes.border_width};
    window.fullscreen = IsFullscreen(display, children[i], wmState, fullscreen, 2);
  }
  if (children) XFree(children);
}

}  // namespace

bool WatchDesktop(void* displayPointer) {
  auto* display = static_cast<::Display*>(displayPointer);
  if (!display) return false;
  if (g_watched == display) return true;
  CaughtErrors errors(display);
  const ::Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  std::memset(&attributes, 0, sizeof attributes);
  XGetWindowAttributes(display, root, &attributes);
  // Keep what the connection already listens to on the root window.
  XSelectInput(display, root, attributes.your_event_mask | SubstructureNotifyMask);
  int eventBase = 0;
  int errorBase = 0;
  g_randrEvent = -1;
  if (XRRQueryExtension(display, &eventBase, &errorBase)) {
    g_randrEvent = eventBase;
    XRRSelectInput(display, root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  }
  g_saverEvent = -1;
  if (XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
    g_saverEvent = eventBase;
    XScreenSaverSelectInput(display, root, ScreenSaverNotifyMask);
  }
  if (errors.Failed()) return false;
  g_watched = display;
  return true;
}

bool IsDesktopEvent(void* displayPointer, const void* eventPointer) {
  auto* display = static_cast<::Display*>(displayPointer);
  const auto* event = static_cast<const XEvent*>(eventPointer);
  if (!display || !event || display != g_watched) return false;
  const int type = event->type;
  if (g_randrEvent >= 0 && (type == g_randrEvent + RRScreenChangeNotify || type == g_randrEvent + RRNotify))
    return true;
  if (g_saverEvent >= 0 && type == g_saverEvent + ScreenSaverNotify) return true;
  if (event->xany.window != DefaultRootWindow(display)) return false;
  switch (type) {
    case MapNotify:
    case UnmapNotify:
    case ConfigureNotify:
    case DestroyNotify:
    case ReparentNotify:
    case CirculateNotify:
      return true;
    default:
      return false;
  }
}

bool ReadDesktopState(void* displayPointer, uint32_t window, bool withWindows, SDesktopState& state) {
  auto* display = static_cast<::Display*>(displayPointer);
  state.known = false;
  if (!display) return false;
  CaughtErrors errors(display);
  const ::Window root = DefaultRootWindow(display);
  state.blanked = ReadBlanked(display, root);
  ReadMonitors(display, root, state);
  if (withWindows) ReadWindows(display, root, window, state);
  // A window that vanished during the query spoils nothing but itself;
  // the next change event brings a fresh look.
  (void)errors.Failed();
  state.known = true;
  return true;
}

}  // namespace os::x11

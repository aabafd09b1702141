/*
 * Starts a private X server, connects to it and runs openbox as a child process, so that a test
 * can cover the screen, blank it or change its monitors. The constructor returns early when a step
 * fails, which leaves the session not ready; the other methods use the connection unchecked, so
 * readiness must be tested first. Each request to the server ends in a sync, so the server has
 * processed it before the method returns.
 */
#include "tests/player/app/DesktopSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
::Display* Dpy(void* connection) {
  return static_cast<::Display*>(connection);
}

// An X error fails the request at hand, never the whole test program (which
// would leave its server and window manager behind).
int IgnoreError(::Display*, XErrorEvent*) {
  return 0;
}
}  // namespace

CDesktopSession::CDesktopSession(int width, int height)
    : m_server((std::to_string(width) + "x" + std::to_string(height) + "x24").c_str()) {
  m_display = m_server.Display();
  if (m_display.empty()) return;
  XSetErrorHandler(IgnoreError);
  m_connection = XOpenDisplay(m_display.c_str());
  if (!m_connection) return;
  // The child leaves only through exec or _exit, so it never runs the test program's own exit
  // handlers.
  m_manager = fork();
  if (m_manager == 0) {
    setenv("DISPLAY", m_display.c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The window manager is ready once it names its check window.
  const Atom check = XInternAtom(Dpy(m_connection), "_NET_SUPPORTING_WM_CHECK", False);
  // At most 500 tries 10 ms apart, about five seconds. If openbox cannot be started the property
  // never appears, and the session stays not ready.
  for (int i = 0; i < 500 && !m_ready; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(Dpy(m_connection), DefaultRootWindow(Dpy(m_connection)), check, 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
      m_ready = count == 1;
      XFree(data);
    }
    if (!m_ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

CDesktopSession::~CDesktopSession() {
  if (m_connection) XCloseDisplay(Dpy(m_connection));
  // A failed fork leaves -1 here, and kill with -1 would signal every process the user may signal.
  // The server member is destroyed after this body, so openbox ends before its display does.
  if (m_manager > 0) {
    kill(m_manager, SIGTERM);
    waitpid(m_manager, nullptr, 0);
  }
}
unsigned long CDesktopSession::MapWindow(std::initializer_list<const char*> states, int width, int height) {
  const Window window =
      XCreateSimpleWindow(Dpy(m_connection), DefaultRootWindow(Dpy(m_connection)), 0, 0,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0x303030);
  // Xlib takes format 32 properties as an array of long, even where a long has 64 bits. States
  // after the fourth are ignored.
  long atoms[4] = {};
  int count = 0;
  for (const char* state : states)
    if (count < 4) atoms[count++] = static_cast<long>(XInternAtom(Dpy(m_connection), state, False));
  XChangeProperty(Dpy(m_connection), window, XInternAtom(Dpy(m_connection), "_NET_WM_STATE", False), XA_ATOM,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(atoms), count);
  // The states are set before mapping because a window manager reads them from the property when
  // the window is first mapped.
  XMapWindow(Dpy(m_connection), window);
  XSync(Dpy(m_connection), False);
  return window;
}

void CDesktopSession::Destroy(unsigned long window) {
  XDestroyWindow(Dpy(m_connection), window);
  XSync(Dpy(m_connection), False);
}

void CDesktopSession::SetScreenSaver(bool on) {
  XForceScreenSaver(Dpy(m_connection), on ? ScreenSaverActive : ScreenSaverReset);
  XSync(Dpy(m_connection), False);
}

bool CDesktopSession::SetMonitors(std::initializer_list<SRect> monitors) {
  ::Display* display = Dpy(m_connection);
  const ::Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResources(display, root);
  if (!resources) return false;
  const RROutput output = resources->noutput > 0 ? resources->outputs[0] : 0;
  XRRFreeScreenResources(resources);
  // The first monitor takes the output, replacing the one the server made
  // for it.
  int index = 0;
  for (const SRect& rect : monitors) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 1);
    char name[32];
    std::snprintf(name, sizeof name, "TEST-%d", index);
    monitor->name = XInternAtom(display, name, False);
    monitor->x = rect.x;
    monitor->y = rect.y;
    monitor->width = rect.width;
    monitor->height = rect.height;
    // The size in millimetres is a quarter of the pixels: 320 pixels become 80 mm, about 102 dots
    // per inch.
    monitor->mwidth = rect.width / 4;
    monitor->mheight = rect.height / 4;
    monitor->noutput = (index == 0 && output) ? 1 : 0;
    if (monitor->noutput) monitor->outputs[0] = output;
    XRRSetMonitor(display, root, monitor);
    XRRFreeMonitors(monitor);
    ++index;
  }
  XSync(display, False);
  return true;
}

/*
 * Answers questions about X windows by asking the X server directly, so that a test need not take
 * SDL's word for them. Queries to the server go through a short-lived CConnection, which silences
 * Xlib errors while it lives: a window that is gone gives false or an empty list instead of ending
 * the process. CTestWindow holds one connection for its whole life, because its window cannot
 * outlast it.
 */
#include "tests/engine/platform/X11TestSupport.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace x11test {
namespace {

// Xlib's default handler exits the process. Returning instead lets the failed call report through
// its own result.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

// One connection per question, so that nothing is shared with SDL's.
class CConnection {
 public:
  CConnection() : m_display(XOpenDisplay(nullptr)) {
    if (m_display) m_previous = XSetErrorHandler(IgnoreError);
  }
  ~CConnection() {
    if (!m_display) return;
    // Errors can arrive well after the request that caused them. The sync collects them while
    // IgnoreError is still installed; the handler is process-wide, so the earlier one has to be
    // put back.
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
    XCloseDisplay(m_display);
  }
  CConnection(const CConnection&) = delete;
  CConnection& operator=(const CConnection&) = delete;
  Display* Get() const { return m_display; }

 private:
  Display* m_display;
  XErrorHandler m_previous = nullptr;
};

}  // namespace

uint32_t XWindowOf(void* sdlWindow) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (!sdlWindow || SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return 0;
  return static_cast<uint32_t>(info.info.x11.window);
}

std::vector<std::string> AtomNames(uint32_t window, const char* property) {
  std::vector<std::string> names;
  CConnection connection;
  Display* display = connection.Get();
  if (!display) return names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Reads at most 64 atoms. A property of another type also counts as Success, with a count of 0
  // and data that still has to be freed.
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(display, atoms[i]);
      if (name) {
        names.emplace_back(name);
        XFree(name);
      }
    }
    XFree(data);
  }
  return names;
}

bool Cardinal(uint32_t window, const char* property, uint32_t& value) {
  CConnection connection;
  Display* display = connection.Get();
  if (!display) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    if (count == 1) {
      // Xlib hands out 32-bit items as unsigned longs, eight bytes each on 64-bit Linux. The cast
      // keeps the low 32 bits.
      value = static_cast<uint32_t>(*reinterpret_cast<const unsigned long*>(data));
      found = true;
    }
    XFree(data);
  }
  return found;
}

bool WindowSize(uint32_t window, int& width, int& height) {
  CConnection connection;
  Display* display = connection.Get();
  XWindowAttributes attributes{};
  if (!display || !XGetWindowAttributes(display, window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool WindowExists(uint32_t window) {
  int width = 0;
  int height = 0;
  return WindowSize(window, width, height);
}

bool RootSize(int& width, int& height) {
  CConnection connection;
  Display* display = connection.Get();
  if (!display) return false;
  width = DisplayWidth(display, DefaultScreen(display));
  height = DisplayHeight(display, DefaultScreen(display));
  return true;
}

CTestWindow::CTestWindow(int width, int height) {
  Display* display = XOpenDisplay(nullptr);
  m_display = display;
  if (!display) return;
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 20, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, BlackPixel(display, DefaultScreen(display)),
                          BlackPixel(display, DefaultScreen(display)));
  XMapWindow(display, window);
  // Has the server carry out the requests now, so that queries on other connections find the
  // window.
  XSync(display, False);
  m_id = static_cast<uint32_t>(window);
}

CTestWindow::~CTestWindow() {
  Destroy();
  if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

void CTestWindow::Destroy() {
  if (!m_display || !m_id) return;
  XDestroyWindow(static_cast<Display*>(m_display), m_id);
  XSync(static_cast<Display*>(m_display), False);
  // Turns a second call, or the one from the destructor, into a no-op.
  m_id = 0;
}

}  // namespace x11test

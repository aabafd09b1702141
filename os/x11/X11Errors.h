#pragma once
// Catching the X errors of a group of requests, for the files of this folder.
#include <X11/Xlib.h>

namespace os::x11 {

// Set while a query runs under CaughtErrors: the first X error seen.
inline int g_lastError = 0;

inline int RememberError(::Display*, XErrorEvent* event) {
  if (!g_lastError) g_lastError = event->error_code ? event->error_code : -1;
  return 0;
}

// Catches the X errors of the requests made while it lives, instead of
// Xlib's default handler, which ends the process.
class CaughtErrors {
 public:
  explicit CaughtErrors(::Display* display) : m_display(display) {
    XSync(m_display, False);
    g_lastError = 0;
    m_previous = XSetErrorHandler(RememberError);
  }
  ~CaughtErrors() {
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
  }
  CaughtErrors(const CaughtErrors&) = delete;
  CaughtErrors& operator=(const CaughtErrors&) = delete;
  // Waits for the server's answers and tells whether one was an error.
  bool Failed() {
    XSync(m_display, False);
    return g_lastError != 0;
  }

 private:
  ::Display* m_display;
  XErrorHandler m_previous = nullptr;
};

}  // namespace os::x11

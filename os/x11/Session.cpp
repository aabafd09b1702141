#include "os/Session.h"

#include <X11/Xlib.h>

#include "os/Environment.h"

namespace os {

bool DesktopDisplayAvailable(std::string& reason) {
  const std::string name = EnvironmentVariable("DISPLAY");
  if (name.empty()) {
    reason = "no display (DISPLAY is not set)";
    return false;
  }
  Display* display = XOpenDisplay(name.c_str());
  if (!display) {
    reason = "the display " + name + " cannot be opened";
    return false;
  }
  XCloseDisplay(display);
  return true;
}

}  // namespace os

#include "os/Session.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "os/Environment.h"

namespace os {
namespace {

void (*g_displayLost)() = nullptr;
std::thread::id g_mainThread;
std::atomic<bool> g_ending{false};

// Xlib ends the process when this returns, so it never does.
[[noreturn]] int EndAfterLostConnection(::Display*) {
  if (std::this_thread::get_id() != g_mainThread) {
    // The main thread reads the display every frame and ends the run.
    for (;;) pause();
  }
  if (!g_ending.exchange(true) && g_displayLost) g_displayLost();
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

void OnDisplayLost(void (*handler)()) {
  g_displayLost = handler;
  g_mainThread = std::this_thread::get_id();
  XSetIOErrorHandler(handler ? EndAfterLostConnection : nullptr);
}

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

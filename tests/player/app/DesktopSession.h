#pragma once
// A desktop session of its own for a whole-program test: a virtual X server
// on a free display number with the openbox window manager, and windows the
// test maps on it (full screen, maximised or plain) to cover the wallpaper.
// Nothing else runs on that display, so tests running beside it are not
// disturbed by the window manager. Xlib stays inside the .cpp file.
#include <sys/types.h>

#include <initializer_list>
#include <string>

#include "tests/support/PrivateXServer.h"

class CDesktopSession {
 public:
  CDesktopSession(int width, int height);
  ~CDesktopSession();
  CDesktopSession(const CDesktopSession&) = delete;
  CDesktopSession& operator=(const CDesktopSession&) = delete;

  // The server and the window manager run.
  bool Ready() const { return m_ready; }
  const std::string& Display() const { return m_display; }

  // Maps a window with the given window manager states
  // ("_NET_WM_STATE_FULLSCREEN", the two "_NET_WM_STATE_MAXIMIZED_" ones)
  // and returns its id.
  unsigned long MapWindow(std::initializer_list<const char*> states, int width = 200, int height = 150);
  void Destroy(unsigned long window);
  // Turns the server's screen saver on (blanking the screen) or off.
  void SetScreenSaver(bool on);
  // Replaces the monitors (XRandR 1.5) with these x, y, width, height
  // rectangles; the first one takes the screen's output.
  struct SRect {
    int x;
    int y;
    int width;
    int height;
  };
  bool SetMonitors(std::initializer_list<SRect> monitors);

 private:
  CPrivateServer m_server;
  pid_t m_manager = 0;
  std::string m_display;
  void* m_connection = nullptr;  // Display*
  bool m_ready = false;
};

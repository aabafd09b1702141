// TavrinTray: keeps the current animated wallpaper running from the tray.
// "TavrinTray" starts the wallpaper of wallpapers.dat; "TavrinTray 0007"
// makes product 7 the current wallpaper. One copy runs per session; a later
// start hands its parameter to it and ends.
#include <QApplication>
#include <cstdio>
#include <string>

#include "os/Window.h"
#include "os/WindowMessages.h"
#include "tray/TrayController.h"
#include "tray/logic/TrayLogic.h"

namespace {

// The name the session's copy listens under.
constexpr const char* kListenerName = "TavrinTray";

}  // namespace

int main(int argc, char** argv) {
  const std::string parameter = argc > 1 ? argv[1] : "";
  QApplication app(argc, argv);
  QApplication::setApplicationName("TavrinTray");
  QApplication::setQuitOnLastWindowClosed(false);
  const std::string message = SecondStartMessage(parameter);
  if (os::PostMessageLine(kListenerName, message)) return 0;

  // SIGTERM, SIGINT and SIGHUP end the program in order, the wallpaper with it.
  os::CatchCloseSignals();
  CTrayController tray;
  if (!tray.Start(parameter, kListenerName)) {
    os::ReleaseCloseSignals();
    // A copy that started at the same moment listens now: it takes the parameter.
    if (os::PostMessageLine(kListenerName, message)) return 0;
    std::fprintf(stderr, "TavrinTray: cannot listen on %s\n",
                 os::WindowMessageEndpoint(kListenerName).c_str());
    return 1;
  }
  const int code = QApplication::exec();
  tray.Quit();
  os::ReleaseCloseSignals();
  return code;
}

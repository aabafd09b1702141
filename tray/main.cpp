// TavrinTray: keeps the current animated wallpaper running from the tray.
// "TavrinTray" starts the wallpaper of wallpapers.dat; "TavrinTray 0007"
// makes product 7 the current wallpaper. One copy runs per session; a later
// start hands its parameter to it and ends.
#include <unistd.h>

#include <QApplication>
#include <QLocalSocket>
#include <cstdio>
#include <string>

#include "os/Environment.h"
#include "os/Window.h"
#include "tray/TrayController.h"
#include "tray/logic/TrayLogic.h"

namespace {

// The socket of the session's copy: in the user's runtime folder, else in
// the temporary folder under the user's id.
QString ServerPath() {
  const std::string runtime = os::EnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return QString::fromStdString(runtime + "/TavrinTray");
  return QString::fromStdString("TavrinTray-" + std::to_string(getuid()));
}

// Hands the parameter to a copy that runs already; false when none answers.
bool HandToRunningCopy(const QString& path, const std::string& parameter) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(1000)) return false;
  const std::string message = SecondStartMessage(parameter);
  socket.write(message.data(), static_cast<qint64>(message.size()));
  socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(2000);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string parameter = argc > 1 ? argv[1] : "";
  QApplication app(argc, argv);
  QApplication::setApplicationName("TavrinTray");
  QApplication::setQuitOnLastWindowClosed(false);
  const QString path = ServerPath();
  if (HandToRunningCopy(path, parameter)) return 0;

  // SIGTERM, SIGINT and SIGHUP end the program in order, the wallpaper with it.
  os::CatchCloseSignals();
  CTrayController tray;
  if (!tray.Start(parameter, path)) {
    std::fprintf(stderr, "TavrinTray: cannot listen on %s\n", path.toLocal8Bit().constData());
    return 1;
  }
  const int code = QApplication::exec();
  tray.Quit();
  os::ReleaseCloseSignals();
  return code;
}

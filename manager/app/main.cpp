// Tavrin, the theme manager: one copy per session, the tray program started
// at every start, the main window until it is closed.
//
//   Tavrin                 starts the manager, or raises the copy that runs
//   Tavrin --post N        sends message N (1034 to 1037) to the running copy;
//                          exit code 0 when it was delivered, 1 when none runs
//   Tavrin --write-icon FILE SIZE
//                          writes the program's icon as a PNG of SIZE pixels
//   Tavrin --write-fallback-icon FILE
//                          writes the product icon shown when a product has none
//   Tavrin --screenshots FOLDER
//                          loads the data, saves a picture of every page into
//                          FOLDER and ends (for the documentation)
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "manager/Shell.h"
#include "manager/ui/MainWindow.h"
#include "manager/ui/Pictures.h"
#include "manager/ui/Screenshots.h"
#include "os/CloseRequests.h"
#include "os/WindowMessages.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: Tavrin [--post N | --write-icon FILE SIZE | --write-fallback-icon FILE | "
               "--screenshots FOLDER]\n"
               "  --post N   sends message N (1034 to 1037) to the running manager\n");
  return 2;
}

bool ParseNumber(const char* text, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (!text[0] || *end || number < 0 || number > 65535) return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--post") == 0) {
    int message = 0;
    if (argc != 3 || !ParseNumber(argv[2], message)) return Usage();
    return os::PostWindowMessage(kMainWindowTitle, message) ? 0 : 1;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("Tavrin");
  QApplication::setDesktopFileName("tavrin");
  if (argc >= 2 && std::strcmp(argv[1], "--write-icon") == 0) {
    int size = 0;
    if (argc != 4 || !ParseNumber(argv[3], size) || size < 8 || size > 1024) return Usage();
    return ui::ProgramIconImage(size).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--write-fallback-icon") == 0) {
    if (argc != 3) return Usage();
    return ui::FallbackProductIcon(48, 45).save(QString::fromLocal8Bit(argv[2]), "BMP") ? 0 : 1;
  }
  const bool screenshots = argc == 3 && std::strcmp(argv[1], "--screenshots") == 0;
  if (argc > 1 && !screenshots) return Usage();

  CTavrinShell shell([](const char* text, const char* caption) {
    QMessageBox::critical(nullptr, QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text));
  });
  if (screenshots) {
    shell.Start();
    ui::CTavrinWindow main(shell);
    main.show();
    main.HandleMessage(kMessageStartupLoad);
    return ui::SaveScreenshots(main, argv[2]) ? 0 : 1;
  }
  // The tray program starts at every start, also when a copy runs already.
  shell.StartTray();

  ui::CTavrinWindow* window = nullptr;
  os::CWindowMessageListener listener;
  const bool first = listener.Listen(kMainWindowTitle, [&window](int message) {
    if (!window) return;
    if (message == os::kRestoreWindowMessage)
      window->Restore();
    else if (IsWindowMessage(message))
      window->HandleMessage(message);
  });
  if (!first) {
    if (os::PostWindowMessage(kMainWindowTitle, os::kRestoreWindowMessage)) return 0;
    // Nobody listens and no endpoint can be made (a folder that cannot be
    // written): the manager runs all the same, without taking messages.
    std::fprintf(stderr,
                 "Tavrin: cannot listen for messages at %s; other programs cannot reach this window\n",
                 os::WindowMessageEndpoint(kMainWindowTitle).c_str());
  }

  shell.Start();
  ui::CTavrinWindow main(shell);
  window = &main;
  os::CCloseRequests closeRequests([&main] { main.close(); });
  main.show();
  // The first load runs once the window is on the screen.
  QTimer::singleShot(0, &main, [&main, &listener] {
    listener.SetBlocked(true);
    main.HandleMessage(kMessageStartupLoad);
    listener.SetBlocked(false);
  });
  return app.exec();
}

/*
 * Gives the player a way to run the Qt settings dialogs without handling Qt itself. CanShow
 * answers first whether a dialog can open at all, and the two run functions hand a record and its
 * file paths to a dialog through RunModally, which blocks until the dialog closes.
 */
#include "player/dialogs/DialogHost.h"

#include <QApplication>
#include <utility>

#include "os/Environment.h"
#include "os/Session.h"
#include "player/dialogs/SettingsDialog.h"

namespace {

// "offscreen" is accepted at once and leaves reason untouched; an unset variable or a value
// beginning with "xcb" depends on the display check.
bool CanShow(std::string& reason) {
  const std::string platform = os::EnvironmentVariable("QT_QPA_PLATFORM");
  if (!platform.empty() && platform.rfind("xcb", 0) != 0) return true;
  return os::DesktopDisplayAvailable(reason);
}

// Runs a dialog inside the program's application object, made for it when
// there is none yet.
template <typename Dialog, typename... Args>
void RunModally(Args&&... args) {
  auto run = [&] {
    Dialog dialog(std::forward<Args>(args)...);
    dialog.exec();
  };
  if (QCoreApplication::instance()) {
    run();
    return;
  }
  // QApplication keeps references to argc and argv, so they are declared before it and outlive it.
  int argc = 1;
  char name[] = "Emberlyn";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Emberlyn"));
  QApplication::setDesktopFileName(QStringLiteral("Emberlyn"));
  run();
}

void RunWallpaper(SWallpaperSettings& record, const SSettingsFiles& files) {
  RunModally<CWallpaperSettingsDialog>(record, files);
}

void RunScreensaver(SScreensaverSettings& record, const char (&names)[kResolutionCount][256],
                    const SSettingsFiles& files) {
  RunModally<CScreensaverSettingsDialog>(record, names, files);
}

const SSettingsDialogHost kHost{CanShow, RunWallpaper, RunScreensaver};

}  // namespace

const SSettingsDialogHost& SettingsDialogHost() {
  return kHost;
}

// Shows one settings dialog for a record file of the caller's choice, for the
// documentation's screenshots (the product's command line opens only the
// wallpaper dialog):
//   preview_settings_dialog wallpaper|screensaver FOLDER
// reads and writes FOLDER/Emberlyn.dat and FOLDER/Emberlyn.ini.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "player/dialogs/SettingsDialog.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "wallpaper") != 0 && std::strcmp(argv[1], "screensaver") != 0)) {
    std::fprintf(stderr, "usage: %s wallpaper|screensaver FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[2];
  const SSettingsFiles files{folder + "/Emberlyn.dat", folder + "/Emberlyn.ini"};
  QApplication application(argc, argv);
  if (std::strcmp(argv[1], "wallpaper") == 0) {
    SWallpaperSettings record{};
    ReadSettings(record, files);
    CWallpaperSettingsDialog dialog(record, files);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
  }
  char names[kResolutionCount][256];
  FillResolutionNames(names);
  SScreensaverSettings record{};
  record.resolution = kDefaultResolution;
  record.colourDepth = 1;
  record.exitOn = 3;
  record.playOriginal = 1;
  record.showCursor = 0;
  CScreensaverSettingsDialog dialog(record, names, files);
  return dialog.exec() == QDialog::Accepted ? 0 : 1;
}

// Emberlyn: the animated wallpaper's program.
#include "player/app/Player.h"
#include "player/dialogs/DialogHost.h"

int main(int argc, char** argv) {
  return RunPlayer(argc, argv, SettingsDialogHost());
}

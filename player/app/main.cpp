// Emberlyn: the animated wallpaper's program.
#include "os/Window.h"
#include "player/app/Player.h"
#include "player/dialogs/DialogHost.h"

int main(int argc, char** argv) {
  // A close signal at any moment of the start ends the run through its shutdown.
  os::CatchCloseSignals();
  return RunPlayer(argc, argv, SettingsDialogHost());
}

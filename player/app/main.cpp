// Emberlyn: the animated wallpaper's program.
#include "player/app/Player.h"

int main(int argc, char** argv) {
  return RunPlayer(argc, argv);
}

// ov_content THEME_DIR WAVE_PATH: makes the theme's content below THEME_DIR
// (models, surfaces and pictures under Data/) and the soundtrack as a WAV
// file for the encoder. The same sources give the same bytes every time.
#include <cstdio>

#include "content/generator/Content.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ov_content THEME_DIR WAVE_PATH\n");
    return 2;
  }
  content::COutput output(argv[1]);
  content::MakeRoom(output);
  content::MakeChair(output);
  content::MakeShadows(output);
  content::MakeClockHands(output);
  content::MakeFire(output);
  content::MakeParticlePictures(output);
  content::MakeSoundtrack(output, argv[2]);
  if (output.Failed()) {
    std::fprintf(stderr, "ov_content: %s\n", output.Error().c_str());
    return 1;
  }
  return 0;
}

#pragma once
// One pixel of the current OpenGL context's read buffer, for tests that look
// at what was drawn.
#include <GL/gl.h>

struct SPixel {
  int r, g, b;
};

// The pixel at (x, y), counted from the bottom left.
inline SPixel ReadPixel(int x, int y) {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return {rgba[0], rgba[1], rgba[2]};
}

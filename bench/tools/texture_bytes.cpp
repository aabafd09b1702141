// Preloaded into the wallpaper by bench/memory_breakdown.sh: counts the
// textures and the pixel bytes handed to glTexImage2D and says them on
// standard error when the program ends.
#include <GL/gl.h>
#include <dlfcn.h>

#include <cstdio>

namespace {

unsigned long long g_textures = 0;  // level 0 uploads
unsigned long long g_levelZeroBytes = 0;
unsigned long long g_allBytes = 0;  // every level the program uploads itself

using TexImage2D = void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);

struct SReport {
  ~SReport() {
    std::fprintf(stderr, "texture bytes: %llu textures, %llu bytes at level 0, %llu bytes uploaded in all\n",
                 g_textures, g_levelZeroBytes, g_allBytes);
  }
} g_report;

}  // namespace

extern "C" void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const void* pixels) {
  static const auto real = reinterpret_cast<TexImage2D>(dlsym(RTLD_NEXT, "glTexImage2D"));
  // Four bytes a pixel, as the driver stores the theme's RGB and RGBA pictures.
  const unsigned long long bytes =
      static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4;
  if (level == 0) {
    ++g_textures;
    g_levelZeroBytes += bytes;
  }
  g_allBytes += bytes;
  if (real) real(target, level, internalFormat, width, height, border, format, type, pixels);
}

// The core of the movie writers: the list of backends and the choice among them.
#include "os/MovieWriter.h"

#include <cstring>

#include "os/Backends.h"

namespace os {

namespace {

const SMovieWriterBootstrap* const kBootstraps[] = {
#ifdef OV_HAVE_FFMPEG
    &kFFmpegMovieWriterBootstrap,
#endif
    nullptr,
};

const SMovieWriterBootstrap* g_chosen = nullptr;

}  // namespace

bool SelectMovieWriter(const char* name) {
  for (const SMovieWriterBootstrap* entry : kBootstraps) {
    if (!entry || !name || std::strcmp(entry->name, name) != 0) continue;
    g_chosen = entry;
    return true;
  }
  return false;
}

std::unique_ptr<IMovieWriter> CreateMovieWriter() {
  if (g_chosen) return g_chosen->create();
  for (const SMovieWriterBootstrap* entry : kBootstraps) {
    if (!entry) continue;
    if (std::unique_ptr<IMovieWriter> made = entry->create()) return made;
  }
  return nullptr;
}

}  // namespace os

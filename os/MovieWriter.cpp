// The core of the movie writers: the list of backends and the choice among them.
#include "os/MovieWriter.h"

#include "os/BackendChoice.h"
#include "os/Backends.h"

namespace os {

namespace {

const SMovieWriterBootstrap* const kBootstraps[] = {
#ifdef OV_HAVE_FFMPEG
    &kFFmpegMovieWriterBootstrap,
#endif
    nullptr,
};

CBackendChoice<SMovieWriterBootstrap> g_choice(kBootstraps);

}  // namespace

bool SelectMovieWriter(const char* name) {
  return g_choice.Select(name);
}

std::unique_ptr<IMovieWriter> CreateMovieWriter() {
  return g_choice.Create();
}

}  // namespace os

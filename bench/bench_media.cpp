// The soundtrack's and the movie's share of a frame: the music player's
// update while a looping one-second track plays (through a fake sink that
// keeps the track's pace), and one movie frame of 1280x720 (encoded and
// written by the capture, from a picture already in memory, and read back
// from a back buffer when an OpenGL context can be made). Reports the time
// per call and the heap allocations per call asked for by the program's code
// and by libraries; the music update must allocate nothing.
//
//   xvfb-run -a bench_media
//
// The track is made with ffmpeg and lame, which must be installed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/AllocationCounter.h"
#include "engine/capture/ScreenCapture.h"
#include "engine/console/ConfigManager.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/Camera.h"
#include "engine/resources/FileManager.h"
#include "engine/sound/MusicPlayer.h"
#include "os/Environment.h"
#include "os/TemporaryFolder.h"
#include "os/Window.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

// The managers the two players are started with, in a folder of their own.
struct SMediaBench {
  SMediaBench() {
    if (folder.empty()) {
      std::fprintf(stderr, "bench_media: no temporary folder\n");
      std::abort();
    }
    messages.Initialise(folder.c_str(), "Emberlyn");
    memory.Initialise(&messages);
    files.Initialise(&messages, &memory, folder.c_str());
    config.Initialise(&messages, &memory, &files, folder.c_str(), "Emberlyn");
  }
  ~SMediaBench() {
    capture.Shutdown();
    music.Shutdown();
    config.Release();
    files.Shutdown();
    memory.Release();
    messages.Shutdown();
  }

  os::CTemporaryFolder scratch{"ov_bench_media-"};
  const fs::path folder{scratch.Path()};
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  CConfigManager config;
  CMusicPlayer music;
  CScreenCapture capture;
};

// Runs the benchmark's loop with the allocations of this thread counted.
template <typename Step>
void CountedLoop(benchmark::State& state, Step step) {
  const long before = g_allocations;
  const long libraryBefore = g_libraryAllocations;
  t_frameThread = true;
  for (auto _ : state) step();
  t_frameThread = false;
  const double n = static_cast<double>(state.iterations());
  state.counters["allocations/call"] = static_cast<double>(g_allocations - before) / n;
  state.counters["library allocations/call"] = static_cast<double>(g_libraryAllocations - libraryBefore) / n;
}

void BM_MusicUpdate(benchmark::State& state) {
  SMediaBench bench;
  const std::string wav = (bench.folder / "tone.wav").string();
  const std::string mp3 = (bench.folder / "tone.mp3").string();
  const std::string make =
      "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 '" + wav +
      "' && lame --quiet -b 128 '" + wav + "' '" + mp3 + "'";
  if (std::system(make.c_str()) != 0) {
    state.SkipWithError("ffmpeg and lame make the track");
    return;
  }
  os::SetEnvironmentVariable("EMBERLYN_AUDIO_SINK", "fakesink sync=true");
  bench.music.Initialise(&bench.messages, &bench.memory, &bench.files);
  if (!bench.music.LoadTrack(mp3.c_str())) {
    state.SkipWithError("the track does not play");
    return;
  }
  bench.music.SetLooping(true);
  bench.music.Play();
  for (int i = 0; i < 20; ++i) bench.music.Update();

  CountedLoop(state, [&bench] { bench.music.Update(); });
}

// A picture that is already there: the movie frame's own work alone.
class CStillPicture final : public CFrameSource, public CResolutionSource {
 public:
  bool ReadFrame(int32_t width, int32_t height, uint8_t* pixels) override {
    if (!filled) {
      for (int32_t i = 0; i < width * height * 4; ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 4096);
      filled = true;
    }
    return true;
  }
  void GetCurrentSize(int32_t& width, int32_t& height) const override {
    width = kWidth;
    height = kHeight;
  }
  bool filled = false;
};

void MeasureMovie(benchmark::State& state, CFrameSource* source, CResolutionSource* size) {
  SMediaBench bench;
  bench.capture.SetFolder((bench.folder.string() + "\\").c_str());
  bench.capture.Initialise({&bench.messages, &bench.memory, &bench.files}, &bench.config, size, nullptr);
  bench.capture.SetFrameSource(source);
  bench.config.ExecuteLine("sc_start_movie_record");
  bench.capture.Update();
  if (!bench.capture.IsRecording()) {
    state.SkipWithError("no movie");
    return;
  }
  CountedLoop(state, [&bench] { bench.capture.Update(); });
  state.SetLabel(bench.config.GetSettings().sc_movie_codec);
}

void BM_MovieFrame(benchmark::State& state) {
  CStillPicture picture;
  MeasureMovie(state, &picture, &picture);
}

// The same with the picture read from the back buffer of a 1280x720 window.
void BM_MovieFrameFromBackBuffer(benchmark::State& state) {
  os::IWindowSystem& windows = os::ActiveWindowSystem();
  if (!windows.Initialise()) {
    state.SkipWithError("no video");
    return;
  }
  const os::SWindowDesc desc{
      os::EWindowShape::Windowed, "bench_media", {0, 0, kWidth, kHeight}, {32, 24, 8, true}, false};
  const os::WindowHandle window = windows.CreateWindow(desc);
  const os::ContextHandle context = window ? windows.CreateContext(window) : nullptr;
  if (!context || !windows.MakeCurrent(window, context)) {
    state.SkipWithError("no OpenGL context");
  } else {
    CStillPicture size;
    MeasureMovie(state, nullptr, &size);
    windows.MakeCurrent(nullptr, nullptr);
  }
  if (context) windows.DeleteContext(context);
  if (window) windows.DestroyWindow(window);
  windows.Shutdown();
}

BENCHMARK(BM_MusicUpdate);
BENCHMARK(BM_MovieFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieFrameFromBackBuffer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

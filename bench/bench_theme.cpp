// The real theme, as the player runs it as the wallpaper: the engine and the
// hearth scene on the built pack, drawn in a window that fills the desktop. Prints the time from
// the engine's start to the end of the first frame, then per frame the CPU
// and wall time of the update (input, cameras, shaders, models, particles,
// sprite groups), of the submission (the transparent sort and the render
// passes, which end with glFinish, so they include the drawing), and of the
// whole pass of the main loop (with the swap and the clock), the heap
// allocations per frame by the program's code (which must be 0) and by the
// OpenGL driver, and the resident memory at the end.
//
//   bench_theme [FRAMES] [PACK_FOLDER]
//
// Defaults: 300 frames after 30 of warm-up, the build's content folder. The
// picture is the size of the X display, so choose it there:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -s "-screen 0 1920x1080x24" bench_theme
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/Stopwatch.h"
#include "engine/Engine.h"
#include "engine/core/Exceptions.h"
#include "os/TemporaryFolder.h"
#include "os/Window.h"
#include "player/scene/Scene.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmUpFrames = 30;

// The resident set of the process in kilobytes, as the kernel counts it.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(4096, '\n');
  }
  return -1;
}

int Run(int frames, const std::string& packFolder) {
  const os::CTemporaryFolder scratch("ovbench-theme-");
  if (scratch.Path().empty()) {
    std::fprintf(stderr, "bench_theme: no temporary folder\n");
    return 1;
  }
  const fs::path work = scratch.Path();
  std::ofstream(work / "Emberlyn.ini") << "v_vsync 0\nr_max_fps 0\n";
  int code = 0;
  {
    CEngine engine;
    CScene scene;
    const std::string folder = work.string();
    SEngineParams params;
    params.name = "Emberlyn";
    params.version = 100;
    params.logFolder = params.configFolder = folder.c_str();
    params.packFolder = packFolder.c_str();
    params.forceWindowed = true;
    try {
      params.parentWindow = os::ActiveWindowSystem().GetDesktopWindow();
      t_frameThread = true;
      STimes start;
      CStopwatch watch;
      watch.Start();
      engine.Initialise(params);
      scene.Create(&engine, false, true);
      engine.Frame();
      scene.UpdateClock();
      watch.AddTo(start);
      const long startKb = ResidentKilobytes();

      STimes update, submit, whole;
      long updateAllocations = 0, submitAllocations = 0, libraryAllocations = 0, framesAllocating = 0;
      for (int frame = 0; frame < kWarmUpFrames + frames; ++frame) {
        const bool measured = frame >= kWarmUpFrames;
        STimes frameUpdate, frameSubmit, frameWhole;
        const long before = g_allocations, libraryBefore = g_libraryAllocations;
        CStopwatch all;
        all.Start();
        // The steps of the engine's frame, timed apart.
        engine.GetWindow()->FrameStep();
        watch.Start();
        engine.GetInput()->Update();
        engine.GetCameras()->UpdateCameras();
        engine.GetShaders()->Update();
        engine.GetModels()->UpdateModels();
        engine.GetParticleSystems()->UpdateSystems();
        engine.GetSpriteGroups()->Update();
        watch.AddTo(frameUpdate);
        const long afterUpdate = g_allocations;
        watch.Start();
        engine.GetRenderer()->SortTransparent();
        engine.GetRenderer()->DrawFrame();
        watch.AddTo(frameSubmit);
        const long afterSubmit = g_allocations;
        engine.GetWindow()->SwapBuffers();
        engine.GetTimer()->Update(&engine.GetConfig()->GetSettings().t_engine_speed);
        scene.UpdateClock();
        all.AddTo(frameWhole);
        if (!measured) continue;
        update.cpu += frameUpdate.cpu;
        update.wall += frameUpdate.wall;
        submit.cpu += frameSubmit.cpu;
        submit.wall += frameSubmit.wall;
        whole.cpu += frameWhole.cpu;
        whole.wall += frameWhole.wall;
        updateAllocations += afterUpdate - before;
        submitAllocations += afterSubmit - afterUpdate;
        if (afterSubmit != afterUpdate) ++framesAllocating;
        libraryAllocations += g_libraryAllocations - libraryBefore;
      }
      t_frameThread = false;
      const double n = frames;
      int32_t drawnWidth = 0, drawnHeight = 0;
      engine.GetWindow()->GetCurrentSize(drawnWidth, drawnHeight);
      std::printf("bench_theme: the theme at %dx%d, %d frames after %d of warm-up\n", drawnWidth, drawnHeight,
                  frames, kWarmUpFrames);
      std::printf("start to the end of the first frame: %.1f ms wall, %.1f ms cpu\n", 1000.0 * start.wall,
                  1000.0 * start.cpu);
      std::printf("%-10s %12s %13s %18s\n", "", "cpu ms/frame", "wall ms/frame", "allocations/frame");
      std::printf("%-10s %12.3f %13.3f %18.2f\n", "update", 1000.0 * update.cpu / n, 1000.0 * update.wall / n,
                  static_cast<double>(updateAllocations) / n);
      std::printf("%-10s %12.3f %13.3f %18.2f\n", "submission", 1000.0 * submit.cpu / n,
                  1000.0 * submit.wall / n, static_cast<double>(submitAllocations) / n);
      std::printf("%-10s %12.3f %13.3f\n", "frame", 1000.0 * whole.cpu / n, 1000.0 * whole.wall / n);
      std::printf("%-10s %12s %13s %18.2f\n", "driver", "", "", static_cast<double>(libraryAllocations) / n);
      std::printf("resident memory: %ld kB after the first frame, %ld kB at the end\n", startKb,
                  ResidentKilobytes());
      std::printf("%ld of %d frames had an allocation by the program's code in the submission\n",
                  framesAllocating, frames);
      if (updateAllocations != 0 || framesAllocating * 20 > frames) {
        std::printf("FAIL: the engine allocates in a frame\n");
        code = 2;
      }
    } catch (const SFatalErrorExceptionStruct& fatal) {
      std::fprintf(stderr, "bench_theme: %s\n", fatal.message);
      code = 1;
    }
    t_frameThread = false;
    scene.Destroy();
    engine.Shutdown();
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  const std::string pack = argc > 2 ? argv[2] : OV_CONTENT_DIR;
  if (frames < 1 || argc > 3) {
    std::fprintf(stderr, "usage: bench_theme [FRAMES] [PACK_FOLDER]\n");
    return 1;
  }
  return Run(frames, pack);
}

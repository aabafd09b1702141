// The input manager's update, once per frame: on the platform's own devices
// (the X server's global keyboard and pointer state under a display, SDL's
// state without one) and on fake devices (the manager's own work alone), with
// and without mouse smoothing. Reports the time per update and the heap
// allocations per update asked for by the program's code, which must be 0,
// and by libraries (Xlib, which allocates for each input event that arrives;
// none arrive here).
//
//   xvfb-run -a bench_input
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/AllocationCounter.h"
#include "engine/console/ConfigManager.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/platform/InputManager.h"
#include "engine/resources/FileManager.h"
#include "os/TemporaryFolder.h"
#include "os/fake/FakeInput.h"

namespace {

// The managers the input manager is started with, in a folder of its own.
struct SInputBench {
  SInputBench() {
    if (folder.empty()) {
      std::fprintf(stderr, "bench_input: no temporary folder\n");
      std::abort();
    }
    messages.Initialise(folder.c_str(), "Emberlyn");
    memory.Initialise(&messages);
    files.Initialise(&messages, &memory, folder.c_str());
    config.Initialise(&messages, &memory, &files, folder.c_str(), "Emberlyn");
    timer.Initialise();
  }
  ~SInputBench() {
    input.Shutdown();
    config.Release();
    files.Shutdown();
    memory.Release();
    messages.Shutdown();
  }

  os::CTemporaryFolder scratch{"ov_bench_input-"};
  const std::filesystem::path folder{scratch.Path()};
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  CConfigManager config;
  CTimer timer;
  CInputManager input;
};

void Measure(benchmark::State& state, bool fake) {
  os::fake::CFakeInput* devices = fake ? new os::fake::CFakeInput : nullptr;
  if (devices) {
    devices->Press(0x1E);
    devices->mouse.x = 12;
    devices->mouse.y = -7;
  }
  {
    SInputBench bench;
    bench.config.GetSettings().c_smooth_mouse = state.range(0) != 0;
    bench.input.Initialise(&bench.messages, &bench.timer, &bench.config);
    for (int i = 0; i < 20; ++i) bench.input.Update();  // the history fills

    const long before = g_allocations;
    const long libraryBefore = g_libraryAllocations;
    t_frameThread = true;
    for (auto _ : state) {
      bench.input.Update();
      benchmark::DoNotOptimize(bench.input.GetMouseDelta());
    }
    t_frameThread = false;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocations/update"] = static_cast<double>(g_allocations - before) / n;
    state.counters["library allocations/update"] =
        static_cast<double>(g_libraryAllocations - libraryBefore) / n;
    state.SetLabel(fake ? "fake devices" : os::ActiveInputDevices().GetName());
  }
  delete devices;
}

void BM_InputUpdatePlatform(benchmark::State& state) {
  Measure(state, false);
}
void BM_InputUpdateFake(benchmark::State& state) {
  Measure(state, true);
}

BENCHMARK(BM_InputUpdatePlatform)->Arg(0)->Arg(1)->ArgName("smooth");
BENCHMARK(BM_InputUpdateFake)->Arg(0)->Arg(1)->ArgName("smooth");

}  // namespace

BENCHMARK_MAIN();

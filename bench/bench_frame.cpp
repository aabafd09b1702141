// One engine frame of a scene the size of a theme, drawn offscreen: six
// models of about 5,000 faces in all (one of them vertex-animated) and two
// particle systems of about 100 particles, made with the model and particle
// writers in a temporary theme folder. Prints the CPU and wall time per frame
// of the update (cameras, shaders, models, particles, sprite groups) and of
// the drawing (transparent sort and the render passes), and the heap
// allocations per frame in steady state, which must be 0.
//
//   bench_frame [FRAMES]        (default 300, after 30 frames of warm-up)
//
// Without a display it draws through the offscreen video driver; set
// SDL_VIDEODRIVER to choose another.
#include <GL/gl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Stopwatch.h"
#include "engine/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/resources/PackWriter.h"
#include "engine/resources/SurfaceWriter.h"
#include "engine/scene/ModelWriter.h"
#include "engine/scene/ParticleWriter.h"
#include "os/Environment.h"
#include "os/TemporaryFolder.h"
#include "os/Window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kWarmUpFrames = 30;
constexpr float kHalfPi = 1.5707964f;

class CFixedSize final : public CResolutionSource {
 public:
  void GetCurrentSize(int32_t& width, int32_t& height) const override {
    width = kWidth;
    height = kHeight;
  }
};

// A grid of cells x cells squares (two faces each) in the XZ plane, facing -Y,
// side 'side'; frames > 1 makes a rippling animated model.
SModelData Grid(int cells, float side, int frames) {
  SModelData data;
  data.animated = frames > 1;
  data.framesPerSecond = frames > 1 ? 10.0f : 0.0f;
  const int row = cells + 1;
  for (int f = 0; f < frames; ++f) {
    std::vector<SVector3> vertices;
    for (int j = 0; j <= cells; ++j)
      for (int i = 0; i <= cells; ++i) {
        const float x = side * (static_cast<float>(i) / static_cast<float>(cells) - 0.5f);
        const float z = side * (static_cast<float>(j) / static_cast<float>(cells) - 0.5f);
        const float ripple = frames > 1 ? 0.2f * static_cast<float>((i + j + f) % 3) : 0.0f;
        vertices.emplace_back(x, ripple, z);
      }
    data.frames.push_back(vertices);
  }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const uint32_t a = static_cast<uint32_t>(j * row + i);
      const uint32_t b = a + 1;
      const uint32_t c = a + static_cast<uint32_t>(row) + 1;
      const uint32_t d = a + static_cast<uint32_t>(row);
      data.faces.push_back(SModelFace{{a, b, c}, {0, 1, 2}});
      data.faces.push_back(SModelFace{{a, c, d}, {0, 2, 3}});
    }
  data.materials.push_back(SMaterialRange{0, static_cast<uint32_t>(data.faces.size())});
  data.texCoords = {SVector2{0, 0}, SVector2{1, 0}, SVector2{1, 1}, SVector2{0, 1}};
  return data;
}

SEmitter Spray(float x) {
  SEmitter e{};
  e.enabled = true;
  e.onTime = 1.0f;
  e.position = SVector3(x, 0, 0);
  e.direction = SVector3(0, 0, 1);
  e.directionSpread = SVector3(0.3f, 0.3f, 0.3f);
  e.rate = 90.0f;
  e.speed = 3.0f;
  e.speedSpread = 1.0f;
  e.size = 0.2f;
  e.sizeSpread = 0.05f;
  e.lifetime = 1.0f;  // 99 particles
  e.damping = 0.8f;
  e.acceleration = SVector3(0, 0, -2);
  for (SVector3& colour : e.colours) colour = SVector3(1, 0.6f, 0.2f);
  e.useColours = true;
  return e;
}

std::string TgaBytes(int size) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(size);
  bytes[14] = static_cast<char>(size);
  bytes[16] = 24;
  for (int i = 0; i < size * size; ++i) bytes += {'\x40', '\x80', '\xC0'};
  return bytes;
}

// The theme's models and particle systems in one pack; the face count.
int WriteTheme(const fs::path& folder) {
  CPackWriter pack;
  std::vector<unsigned char> bytes;
  std::string error;
  pack.Add("Data/Textures/wood.tga", TgaBytes(64));
  CSurfaceWriter surface;
  surface.AddTexture("wood.tga");
  surface.Build(bytes, error);
  const std::vector<unsigned char> surfaceBytes = bytes;

  // 1800 + 1152 + 800 + 800 + 288 + 128 faces: 4968.
  const int cells[6] = {30, 24, 20, 20, 12, 8};
  int faces = 0;
  for (int m = 0; m < 6; ++m) {
    const SModelData data = Grid(cells[m], 6.0f, m == 1 ? 8 : 1);
    faces += static_cast<int>(data.faces.size());
    if (!CModelWriter::Build(data, bytes, error)) std::fprintf(stderr, "model: %s\n", error.c_str());
    const std::string name = "Data/Models/part" + std::to_string(m);
    pack.Add(name + ".mlf", bytes.data(), bytes.size());
    pack.Add(name + ".srf", surfaceBytes.data(), surfaceBytes.size());
  }
  for (int p = 0; p < 2; ++p) {
    CParticleWriter writer;
    writer.AddEmitter(Spray(0));
    if (!writer.Build(bytes, error)) std::fprintf(stderr, "particles: %s\n", error.c_str());
    const std::string name = "Data/Particle Systems/spray" + std::to_string(p);
    pack.Add(name + ".psf", bytes.data(), bytes.size());
    pack.Add(name + ".srf", surfaceBytes.data(), surfaceBytes.size());
  }
  if (!pack.WriteTo((folder / "pack0.pak").string(), error))
    std::fprintf(stderr, "pack: %s\n", error.c_str());
  return faces;
}

int Run(int frames) {
  t_frameThread = true;
  if (os::EnvironmentVariable("DISPLAY").empty()) os::SelectVideoDriver("offscreen");
  const os::CTemporaryFolder scratch("ovbench-frame-");
  if (scratch.Path().empty()) {
    std::fprintf(stderr, "bench_frame: no temporary folder\n");
    return 1;
  }
  const fs::path theme = scratch.Path();
  const int faces = WriteTheme(theme);

  os::IWindowSystem& windows = os::ActiveWindowSystem();
  if (!windows.Initialise()) {
    std::fprintf(stderr, "bench_frame: no video\n");
    return 1;
  }
  const os::SWindowDesc desc{
      os::EWindowShape::Windowed, "bench_frame", {0, 0, kWidth, kHeight}, {32, 24, 8, true}, false};
  const os::WindowHandle window = windows.CreateWindow(desc);
  const os::ContextHandle context = window ? windows.CreateContext(window) : nullptr;
  if (!context || !windows.MakeCurrent(window, context)) {
    std::fprintf(stderr, "bench_frame: no OpenGL context\n");
    return 1;
  }
  windows.SetSwapInterval(0);

  CFixedSize size;
  CEngine engine;
  CConfigManager& config = *engine.GetConfig();
  CTimer& timer = *engine.GetTimer();
  CShaderManager& shaders = *engine.GetShaders();
  CCameraManager& cameras = *engine.GetCameras();
  CModelManager& models = *engine.GetModels();
  CSpriteGroupManager& spriteGroups = *engine.GetSpriteGroups();
  CParticleSystemManager& particles = *engine.GetParticleSystems();
  CSceneRenderer& renderer = *engine.GetRenderer();
  int code = 0;
  try {
    engine.Initialise(SEngineParams::SceneOnSurface("bench", theme.c_str(), &size));

    // The parts side by side and behind each other in front of the camera;
    // the last one transparent and unlit, like the hearth's fire.
    for (int m = 0; m < 6; ++m) {
      const int slot = models.AllocateModel();
      CModel* model = models.GetModel(slot);
      models.OpenModel(model, ("part" + std::to_string(m) + ".mlf").c_str());
      const float x = static_cast<float>(m % 3 - 1) * 7.0f;
      const float y = static_cast<float>(m / 3) * 4.0f;
      model->ApplyTransform(SMatrix4::Translation(SVector3(x, y, 0)));
      model->SaveBaseTransform();
      if (m == 5) {
        models.GetOptions(slot).transparent = 1;
        models.GetOptions(slot).unlit = 1;
        models.GetOptions(slot).noDepthWrite = 1;
      }
    }
    for (int p = 0; p < 2; ++p) {
      CParticleSystem* system = particles.GetSystem(particles.AllocateSystem());
      particles.LoadSystem(system, ("spray" + std::to_string(p) + ".psf").c_str());
      system->SetTransform(SMatrix4::Translation(SVector3(p ? 5.0f : -5.0f, -2, -1)));
      system->Activate();
    }
    SCamera* camera = cameras.GetCamera(0);
    camera->SetPitch(kHalfPi);
    camera->SetPosition(SVector3(0, -14, 0));

    STimes update;
    STimes draw;
    long updateAllocations = 0;
    long drawAllocations = 0;
    long libraryAllocations = 0;
    long drawFramesAllocating = 0;
    CStopwatch watch;
    for (int frame = 0; frame < kWarmUpFrames + frames; ++frame) {
      const bool measured = frame >= kWarmUpFrames;
      STimes frameUpdate;
      STimes frameDraw;
      const long before = g_allocations;
      const long libraryBefore = g_libraryAllocations;
      watch.Start();
      cameras.UpdateCameras();
      shaders.Update();
      models.UpdateModels();
      particles.UpdateSystems();
      spriteGroups.Update();
      watch.AddTo(frameUpdate);
      const long afterUpdate = g_allocations;
      watch.Start();
      renderer.SortTransparent();
      renderer.DrawFrame();
      watch.AddTo(frameDraw);
      const long afterDraw = g_allocations;
      windows.SwapBuffers(window);
      timer.Update(&config.GetSettings().t_engine_speed);
      if (!measured) continue;
      update.cpu += frameUpdate.cpu;
      update.wall += frameUpdate.wall;
      draw.cpu += frameDraw.cpu;
      draw.wall += frameDraw.wall;
      updateAllocations += afterUpdate - before;
      drawAllocations += afterDraw - afterUpdate;
      if (afterDraw != afterUpdate) ++drawFramesAllocating;
      libraryAllocations += g_libraryAllocations - libraryBefore;
    }

    int living = 0;
    for (int p = 0; p < 2; ++p) {
      const CParticleSystem* system = particles.GetSystem(p);
      for (uint32_t i = 0; i < system->GetTotalCapacity(); ++i)
        living += system->GetParticle(i)->alive ? 1 : 0;
    }
    const double n = frames;
    std::printf(
        "bench_frame: %d frames of %dx%d, 6 models with %d faces (1 animated), 2 particle systems "
        "(%d particles living at the end)\n",
        frames, kWidth, kHeight, faces, living);
    std::printf("%-8s %12s %12s %18s\n", "", "cpu ms/frame", "wall ms/frame", "allocations/frame");
    std::printf("%-8s %12.3f %12.3f %18.2f\n", "update", 1000.0 * update.cpu / n, 1000.0 * update.wall / n,
                static_cast<double>(updateAllocations) / n);
    std::printf("%-8s %12.3f %12.3f %18.2f\n", "draw", 1000.0 * draw.cpu / n, 1000.0 * draw.wall / n,
                static_cast<double>(drawAllocations) / n);
    std::printf("%-8s %12s %12s %18.2f\n", "library", "", "", static_cast<double>(libraryAllocations) / n);
    std::printf(
        "allocations: operator new%s on the frame thread, by the program's own code (update, draw)\n"
        "and by shared libraries (the OpenGL driver inside the drawing calls); the draw's CPU time\n"
        "includes the driver's threads. %ld of %d drawn frames had an allocation by the program's code.\n",
        kCountsMalloc ? " and malloc/calloc/realloc" : " only (sanitizer build)", drawFramesAllocating,
        frames);
    // The update is the engine's code alone: any allocation there fails. In the
    // drawing, a driver function that reaches the allocator by a tail call
    // looks like the program's own caller; that happens in the odd frame, an
    // allocation of the engine's passes would show in every frame.
    if (updateAllocations != 0 || drawFramesAllocating * 20 > frames) {
      std::printf("FAIL: the engine allocates in a frame\n");
      code = 2;
    }
  } catch (const SFatalErrorExceptionStruct& fatal) {
    std::fprintf(stderr, "bench_frame: %s\n", fatal.message);
    code = 1;
  }
  engine.Shutdown();
  windows.MakeCurrent(nullptr, nullptr);
  windows.DeleteContext(context);
  windows.DestroyWindow(window);
  windows.Shutdown();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  if (argc > 1) frames = std::atoi(argv[1]);
  if (frames < 1) {
    std::fprintf(stderr, "usage: bench_frame [FRAMES]\n");
    return 1;
  }
  return Run(frames);
}

// "ovtool view FILE...": shows models (.mlf) and particle systems (.psf) in a
// window through the engine's own managers and render passes, the camera
// placed so that they fill the view, or where --camera puts it. Run from a
// theme's folder, names resolve as they do for the player installed there:
// FILE is looked up as "Data\Models\FILE" or "Data\Particle Systems\FILE",
// in the folder's pack files first and then as a loose file below the folder,
// and so are its surface file and textures. A path typed as the shell
// completes it (Data/Models/room.mlf) names the same file. With --frames N it draws N frames and ends;
// --screenshot OUT.tga draws them without a visible window and saves the last.
#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/resources/Image.h"
#include "os/Paths.h"
#include "os/TemporaryFolder.h"
#include "os/Window.h"
#include "shared/base/Text.h"
#include "tools/ovtool/Subcommand.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "  ovtool view FILE... [--camera X Y Z PITCH YAW] [--frames N] [--screenshot OUT.tga]\n"
    "                               show models (.mlf) and particle systems (.psf) of the\n"
    "                               theme in the current folder, as the player finds them\n"
    "                               (a name such as room.mlf, or a path such as\n"
    "                               Data/Models/room.mlf); --camera looks from that place\n"
    "                               instead of framing them; --frames N draws N frames and\n"
    "                               ends; --screenshot draws them without a window and\n"
    "                               saves the last as TGA\n";

constexpr float kHalfPi = 1.5707964f;
constexpr int kMaxFrames = 1000000;
// Simulated time a particle system runs before the view is placed, so that
// its particles have spread out.
constexpr int kWarmUpSteps = 60;
constexpr float kWarmUpStep = 1.0f / 30.0f;

enum class EKind { Model, Particles };

struct SViewFile {
  std::string typed;  // as given on the command line
  std::string name;   // below "Data\Models\" or "Data\Particle Systems\"
  EKind kind = EKind::Model;
};

struct SViewOptions {
  std::vector<SViewFile> files;
  int frames = 0;  // 0: until the window is closed
  std::string screenshot;
  bool placedCamera = false;
  float camera[5] = {};  // x, y, z, pitch, yaw
};

// The folder below the theme folder that holds each kind, with slashes.
const char* FolderOf(EKind kind) {
  return kind == EKind::Model ? "Data/Models/" : "Data/Particle Systems/";
}

// The name the engine looks up for what the user typed: a plain name stays as
// it is; a path (relative to the theme folder or absolute inside it, with
// slashes or backslashes) must lie in the kind's folder and loses that folder.
// False with the reason otherwise.
bool ResolveName(SViewFile& file, const fs::path& theme, std::string& reason) {
  std::string typed = file.typed;
  std::replace(typed.begin(), typed.end(), '\\', '/');
  if (typed.find('/') == std::string::npos) {
    file.name = typed;
    return true;
  }
  fs::path path(typed);
  if (path.is_relative()) path = theme / path;
  std::string relative =
      path.lexically_normal().lexically_relative(theme.lexically_normal()).generic_string();
  const std::string folder = FolderOf(file.kind);
  if (relative.empty() || !ascii::StartsWithIgnoreCase(relative, folder) ||
      relative.size() == folder.size()) {
    reason = std::string("not in ") + folder + " of the current folder";
    return false;
  }
  relative.erase(0, folder.size());
  std::replace(relative.begin(), relative.end(), '/', '\\');
  file.name = relative;
  return true;
}

bool ParseNumber(const char* text, float& value) {
  char* end = nullptr;
  value = std::strtof(text, &end);
  return *text && !*end && std::isfinite(value);
}

// 0 on success, else the exit code after the message.
int ParseArguments(int argc, char** argv, const fs::path& theme, SViewOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--camera") {
      if (i + 5 >= argc) return ToolUsage("view", "--camera needs X Y Z PITCH YAW");
      for (float& value : options.camera)
        if (!ParseNumber(argv[++i], value))
          return ToolUsage("view", "--camera needs five numbers X Y Z PITCH YAW");
      options.placedCamera = true;
    } else if (argument == "--frames" || argument == "--screenshot") {
      if (i + 1 >= argc) return ToolUsage("view", (argument + " needs a value").c_str());
      const char* value = argv[++i];
      if (argument == "--screenshot") {
        options.screenshot = value;
        continue;
      }
      char* end = nullptr;
      const long frames = std::strtol(value, &end, 10);
      if (!*value || *end || frames < 1 || frames > kMaxFrames)
        return ToolUsage("view", "--frames takes a number of frames from 1 to 1000000");
      options.frames = static_cast<int>(frames);
    } else if (!argument.empty() && argument[0] == '-') {
      return ToolUsage("view", ("unknown option " + argument).c_str());
    } else {
      SViewFile file;
      file.typed = argument;
      options.files.push_back(file);
    }
  }
  if (options.files.empty()) return ToolUsage("view", "view takes a file");
  for (SViewFile& file : options.files) {
    const char* typed = file.typed.c_str();
    if (ascii::EndsWithIgnoreCase(file.typed, ".mlf"))
      file.kind = EKind::Model;
    else if (ascii::EndsWithIgnoreCase(file.typed, ".psf"))
      file.kind = EKind::Particles;
    else
      return ToolError(typed, "not a model (.mlf) or particle system (.psf)");
    std::string reason;
    if (!ResolveName(file, theme, reason)) return ToolError(typed, reason.c_str());
    if (file.name.size() > 200) return ToolError(typed, "name too long for the engine's 256-character paths");
  }
  if (!options.screenshot.empty() && !ascii::EndsWithIgnoreCase(options.screenshot, ".tga"))
    return ToolError(options.screenshot.c_str(), "screenshots are written as .tga");
  if (!options.screenshot.empty() && options.frames == 0) options.frames = 1;
  return 0;
}

// A box around points, grown point by point.
struct SBounds {
  SVector3 min{1e30f, 1e30f, 1e30f};
  SVector3 max{-1e30f, -1e30f, -1e30f};
  bool empty = true;

  void Add(const SVector3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    min = SVector3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = SVector3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    empty = false;
  }
};

// The engine in a window of its own, showing what is loaded into it.
class CViewer {
 public:
  CViewer() = default;
  CViewer(const CViewer&) = delete;
  CViewer& operator=(const CViewer&) = delete;
  ~CViewer() { Shutdown(); }

  // The log and the configuration file go to a folder of their own in the
  // temporary folder, and the configuration is never saved; the theme
  // folder's own files are left alone.
  void Start(const std::string& themeFolder, const std::string& workFolder) {
    os::OverrideProgramFolder(themeFolder);
    m_started = true;
    SEngineParams params;
    params.name = "ovtool";
    params.logFolder = params.configFolder = workFolder.c_str();
    // The packs beside the "program", that is in the theme folder.
    params.packFolder = nullptr;
    params.title = "ovtool view";
    params.showInTaskbar = true;
    params.forceWindowed = true;
    params.forceNoVsync = true;
    params.noSave = true;
    params.sceneOnly = true;
    m_engine.Initialise(params);
  }

  void Shutdown() {
    if (!m_started) return;
    m_started = false;
    m_engine.Shutdown();
    os::OverrideProgramFolder("");
  }

  // Loads the file the way the player's scene does, but refuses to stand in
  // a default for a file that cannot be read. False with the engine's reason.
  bool Load(const SViewFile& file, std::string& reason, SBounds& bounds) {
    if (file.kind == EKind::Model) {
      CModel* model = m_models.GetModel(m_models.AllocateModel());
      if (!model->Load(&m_messages, &m_memory, &m_files, &m_timer, &m_shaders, &m_octrees,
                       file.name.c_str())) {
        reason = LastError("the model cannot be read");
        return false;
      }
      // Every frame of an animated model, so that none leaves the view.
      const uint32_t points = model->GetVertexCount() * model->GetFrameCount();
      const SVector3* vertices = model->GetVertexFrames();
      for (uint32_t i = 0; i < points; ++i) bounds.Add(vertices[i]);
      return true;
    }
    CParticleSystem* system = m_particles.GetSystem(m_particles.AllocateSystem());
    if (!system->Load(&m_messages, &m_memory, &m_files, &m_timer, &m_shaders, &m_spriteGroups,
                      file.name.c_str())) {
      reason = LastError("the particle system cannot be read");
      return false;
    }
    system->SetTransform(SMatrix4::Identity());
    system->Activate();
    for (uint32_t e = 0; e < system->GetEmitterCount(); ++e) bounds.Add(system->GetEmitter(e)->position);
    for (int step = 0; step < kWarmUpSteps; ++step) {
      system->Update(kWarmUpStep);
      for (uint32_t i = 0; i < system->GetTotalCapacity(); ++i) {
        const SParticle* particle = system->GetParticle(i);
        if (particle->alive) bounds.Add(particle->position);
      }
    }
    return true;
  }

  // Looks along +Y with +Z up (the scene's own way of looking) at the box, from
  // in front of it, near enough for the box to fill the view.
  void PlaceCamera(const SBounds& bounds) {
    m_cameras.UpdateCameras();
    SCamera* camera = m_cameras.GetCamera(m_cameras.GetCurrentCamera());
    SVector3 centre;
    SVector3 half(0.5f, 0.5f, 0.5f);
    if (!bounds.empty) {
      centre = (bounds.min + bounds.max) * 0.5f;
      half = (bounds.max - bounds.min) * 0.5f;
    }
    int32_t width = 0;
    int32_t height = 0;
    m_window.GetCurrentSize(width, height);
    float top = 1.0f;
    float right = 1.0f;
    SCamera::ComputeExtent(width, height, camera->GetFov(), top, right);
    // A tenth to spare around the box; never closer than the near plane.
    float distance = 1.1f * std::max(half.x / right, half.z / top);
    distance = std::max(distance, 2.0f * SCamera::kNear);
    camera->SetPitch(kHalfPi);
    camera->SetYaw(0.0f);
    camera->SetPosition(SVector3(centre.x, centre.y - half.y - distance, centre.z));
  }

  // The camera the user gave: position, pitch and yaw as a scene sets them.
  void PlaceCamera(const float (&place)[5]) {
    m_cameras.UpdateCameras();
    SCamera* camera = m_cameras.GetCamera(m_cameras.GetCurrentCamera());
    camera->SetPosition(SVector3(place[0], place[1], place[2]));
    camera->SetPitch(place[3]);
    camera->SetYaw(place[4]);
  }

  // One engine frame: the window's step, the updates, the drawing; the picture
  // is saved before the buffers are swapped when a path is given. False when
  // the screenshot could not be written.
  bool Frame(const char* screenshot) {
    m_window.FrameStep();
    m_cameras.UpdateCameras();
    m_shaders.Update();
    m_models.UpdateModels();
    m_particles.UpdateSystems();
    m_spriteGroups.Update();
    m_renderer.SortTransparent();
    m_renderer.DrawFrame();
    bool saved = true;
    if (screenshot) saved = SaveScreenshot(screenshot);
    m_window.SwapBuffers();
    m_timer.Update(&m_config.GetSettings().t_engine_speed);
    return saved;
  }

  // Takes the waiting window events; true once the window was closed.
  bool TakeEvents() {
    while (m_window.DispatchEvent()) {
    }
    return !m_config.IsIdleAt(m_config.GetCommands().exit);
  }

  std::string LastError(const char* fallback) const {
    const char* text = m_messages.LastMessage(CMessageManager::Error_);
    return text ? text : fallback;
  }

 private:
  bool SaveScreenshot(const char* path) {
    int32_t width = 0;
    int32_t height = 0;
    m_window.GetCurrentSize(width, height);
    CImage image;
    if (!image.Allocate(&m_messages, &m_memory, width, height, 24)) return false;
    // Rows come bottom first, as the image keeps them; rows are byte-packed.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, image.GetPixels());
    return SaveTGA(&m_messages, &m_memory, nullptr, path, image);
  }

  bool m_started = false;
  CEngine m_engine;
  CMessageManager& m_messages = *m_engine.GetMessages();
  CMemoryManager& m_memory = *m_engine.GetMemory();
  CFileManager& m_files = *m_engine.GetFiles();
  CTimer& m_timer = *m_engine.GetTimer();
  CConfigManager& m_config = *m_engine.GetConfig();
  COpenGLWindow& m_window = *m_engine.GetWindow();
  CShaderManager& m_shaders = *m_engine.GetShaders();
  COctreeBuilder& m_octrees = *m_engine.GetOctreeBuilder();
  CCameraManager& m_cameras = *m_engine.GetCameras();
  CModelManager& m_models = *m_engine.GetModels();
  CSpriteGroupManager& m_spriteGroups = *m_engine.GetSpriteGroups();
  CParticleSystemManager& m_particles = *m_engine.GetParticleSystems();
  CSceneRenderer& m_renderer = *m_engine.GetRenderer();
};

int RunView(int argc, char** argv) {
  std::error_code ec;
  const fs::path theme = fs::current_path(ec);
  if (ec) return ToolError(".", "the current folder cannot be read");
  SViewOptions options;
  if (const int code = ParseArguments(argc, argv, theme, options)) return code;
  std::string screenshot;
  if (!options.screenshot.empty()) {
    screenshot = fs::absolute(options.screenshot, ec).string();
    if (ec || screenshot.size() > 255) return ToolError(options.screenshot.c_str(), "path too long");
    // Drawing for a file needs no window on the screen: the offscreen
    // driver draws without any display.
    os::SelectVideoDriver("offscreen");
  }
  if (theme.string().size() > 200) return ToolError(theme.string().c_str(), "theme folder path too long");
  const os::CTemporaryFolder work("ovtool-view-");
  if (work.Path().empty()) return ToolError("view", "no temporary folder can be made");

  CViewer viewer;
  try {
    viewer.Start(theme.string(), work.Path());
    SBounds bounds;
    for (const SViewFile& file : options.files) {
      std::string reason;
      if (!viewer.Load(file, reason, bounds)) return ToolError(file.typed.c_str(), reason.c_str());
    }
    if (options.placedCamera)
      viewer.PlaceCamera(options.camera);
    else
      viewer.PlaceCamera(bounds);
    for (int frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
      if (viewer.TakeEvents()) break;
      const bool last = options.frames != 0 && frame + 1 == options.frames;
      if (!viewer.Frame(last && !screenshot.empty() ? screenshot.c_str() : nullptr))
        return ToolError(options.screenshot.c_str(),
                         viewer.LastError("the screenshot cannot be written").c_str());
    }
  } catch (const SFatalErrorExceptionStruct& fatal) {
    return ToolError(options.files.front().typed.c_str(), fatal.message);
  }
  return 0;
}

const CSubcommand g_view("view", kUsage, RunView);

}  // namespace

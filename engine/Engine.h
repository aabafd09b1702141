#pragma once
// The Ovrana Engine as one object: it owns every manager of the player by
// value, starts them in a fixed order (each receiving the managers started
// before it), runs one frame of the whole engine on request and shuts the
// managers down in the reverse order.
#include "engine/EngineParams.h"
#include "engine/capture/ScreenCapture.h"
#include "engine/console/ConfigManager.h"
#include "engine/core/FramePacer.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/platform/DesktopWatch.h"
#include "engine/platform/InputManager.h"
#include "engine/platform/OpenGLWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/OpenGLSubsystem.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SpriteGroup.h"
#include "engine/scene/ModelManager.h"
#include "engine/scene/Octree.h"
#include "engine/scene/ParticleSystemManager.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/sound/MusicPlayer.h"

// The engine's own settings beyond the configuration block: how often frames
// are drawn and when drawing and the soundtrack pause. Saved variables of the
// same names, registered after all the others.
struct SPacingSettings {
  int32_t r_max_fps;              // highest frame rate; 0 no limit
  bool r_pause_covered;           // the wallpaper stops drawing while nobody can see it
  bool s_pause_music_fullscreen;  // the soundtrack pauses under a full-screen window
  bool v_span_monitors;           // one picture across all monitors instead of one each
};

class CEngine {
 public:
  static constexpr const char* kDefaultName = "Ovrana Engine";
  static constexpr int32_t kDefaultVersion = 41;
  static constexpr uint8_t kScreenshotKey = 0x79;  // F10

  CEngine();
  ~CEngine() = default;
  CEngine(const CEngine&) = delete;
  CEngine& operator=(const CEngine&) = delete;

  // Starts every manager in order. A fatal error throws
  // SFatalErrorExceptionStruct; Shutdown then undoes what was started.
  void Initialise(const SEngineParams& params);
  // Between frames, when no event waits: sleeps until the next frame is due
  // (r_max_fps) or an event arrives. The wallpaper also pauses here while
  // nobody can see it, sleeping until the desktop changes. True when a frame
  // is to run now; false sends the loop back to its events.
  bool WaitForFrame();
  // The wallpaper's drawing and its soundtrack are paused (r_pause_covered,
  // s_pause_music_fullscreen).
  bool IsDrawingPaused() const { return m_desktopWatch.IsDrawingPaused(); }
  bool IsMusicPaused() const { return m_desktopWatch.IsMusicPaused(); }
  // True once, for the first frame after a pause: the scene brings what
  // follows the clock up to date before that frame, not after it.
  bool TakeResumed() {
    const bool resumed = m_resumed;
    m_resumed = false;
    return resumed;
  }
  // Frames drawn since Initialise.
  uint32_t GetFramesDrawn() const { return m_framesDrawn; }
  // One frame of the whole engine.
  void Frame();
  // Saves the configuration and gives everything back, in order; harmless on
  // managers that were never started, and when repeated.
  void Shutdown();
  // The end of a run whose display is gone, when nothing that draws can be
  // given back any more: the log says so, the configuration is saved as at
  // shutdown, and the log gets its end.
  void EndAfterLostDisplay();

  // Reads the configuration file again (for variables registered after the
  // start), keeping the settings forced for the run (a window, no vsync).
  void LoadConfig();

  // The console command "exit" is pending.
  bool IsExitRequested() const;
  // The console variable s_stop_engine.
  bool IsStopped() const;
  // "<name> <version / 100>.<version mod 100, two digits>" in one buffer
  // that every call overwrites.
  const char* GetVersionString() const;

  const SEngineParams& GetParams() const { return m_params; }
  CMemoryManager* GetMemory() { return &m_memory; }
  CFileManager* GetFiles() { return &m_files; }
  CTimer* GetTimer() { return &m_timer; }
  COpenGLSubsystem* GetGL() { return &m_gl; }
  COctreeBuilder* GetOctreeBuilder() { return &m_octreeBuilder; }
  CConfigManager* GetConfig() { return &m_config; }
  CShaderManager* GetShaders() { return &m_shaders; }
  CCameraManager* GetCameras() { return &m_cameras; }
  CModelManager* GetModels() { return &m_models; }
  CSpriteGroupManager* GetSpriteGroups() { return &m_spriteGroups; }
  CParticleSystemManager* GetParticleSystems() { return &m_particleSystems; }
  CSceneRenderer* GetRenderer() { return &m_renderer; }
  const SPacingSettings& GetPacingSettings() const { return m_pacingSettings; }
  CFramePacer* GetPacer() { return &m_pacer; }
  CInputManager* GetInput() { return &m_input; }
  CScreenCapture* GetCapture() { return &m_capture; }
  CMusicPlayer* GetMusic() { return &m_music; }

  // The window, for the entry point's event loop.
  COpenGLWindow* GetWindow() { return &m_window; }
  CMessageManager* GetMessages() { return &m_messages; }

 private:
  // r_max_fps and the pause and monitor switches, after the configuration's own.
  void RegisterPacingEntries();
  // A look at the desktop between frames, and what follows from a change.
  void WatchDesktop();
  // The views of the frame: one per monitor, or one across all; made again
  // when the monitors, the window's size or v_span_monitors change.
  void UpdateViews();
  void SaveConfigOnce();

  SEngineParams m_params;
  CMessageManager m_messages;
  CMemoryManager m_memory;
  CFileManager m_files;
  COpenGLWindow m_window;
  COpenGLSubsystem m_gl;
  CConfigManager m_config;
  CTimer m_timer;
  CInputManager m_input;
  CShaderManager m_shaders;
  CSceneRenderer m_renderer;
  COctreeBuilder m_octreeBuilder;
  CCameraManager m_cameras;
  CModelManager m_models;
  CSpriteGroupManager m_spriteGroups;
  CParticleSystemManager m_particleSystems;
  CScreenCapture m_capture;
  CMusicPlayer m_music;

  SPacingSettings m_pacingSettings{};
  CFramePacer m_pacer;
  CDesktopWatch m_desktopWatch;
  SViewArea m_views[os::kMaxMonitors]{};
  int32_t m_viewCount = 0;
  int32_t m_widestView = 0;  // the view whose frustum holds all others'
  bool m_viewsSpan = false;  // v_span_monitors when the views were made
  int32_t m_viewsWidth = 0;  // the window's size then
  int32_t m_viewsHeight = 0;
  uint32_t m_framesDrawn = 0;
  bool m_resumed = false;

  // The configuration was read whole, so saving it loses nothing.
  bool m_configLoaded = false;
  // v_fullscreen as read from the configuration, put back before saving when
  // the run was forced into a window; v_vsync likewise.
  bool m_savedFullscreen = false;
  bool m_savedVsync = false;
};

#include "engine/Engine.h"

#include <cstdio>
#include <cstdlib>

#include "os/Clock.h"

namespace {
// The version text of the engine module, overwritten by every call.
char g_versionString[256];
}  // namespace

CEngine::CEngine() {
  m_params.name = kDefaultName;
  m_params.version = kDefaultVersion;
}

void CEngine::Initialise(const SEngineParams& params) {
  // 1. The parameters; an engine without a name is the Ovrana Engine 0.41.
  m_params = params;
  if (!m_params.name) {
    m_params.name = kDefaultName;
    m_params.version = kDefaultVersion;
  }

  // 2. Messages and the HTML log.
  m_messages.Initialise(m_params.logFolder, m_params.name);
  // 3. Memory.
  m_memory.Initialise(&m_messages);
  // 4. Files and the pack files.
  m_files.Initialise(&m_messages, &m_memory, m_params.packFolder);
  // 5. Timer.
  m_timer.Initialise();
  // What every later manager may call.
  const SEngineServices services{&m_messages, &m_memory, &m_files, &m_timer};
  // 6. Console and the configuration file.
  m_config.Initialise(&m_messages, &m_memory, &m_files, m_params.configFolder, m_params.name);
  RegisterPacingEntries();
  LoadConfig();
  m_configLoaded = true;

  // 7. The window, which initialises gl once its rendering context is current,
  // or gl alone on the caller's surface. The input manager is handed over here
  // only as the place where the window records key messages; it is started in
  // the next step.
  CResolutionSource* surface = m_params.surface;
  if (surface) {
    m_gl.Initialise(&m_messages, &m_memory, &m_config);
  } else {
    m_window.CreateWindow(services, &m_config, &m_input, &m_gl, m_params.parentWindow,
                          m_params.title ? m_params.title : GetVersionString(), m_params.cursorVisible,
                          m_params.showInTaskbar);
    surface = &m_window;
  }

  // 8. Input: the keyboard and the mouse.
  if (!m_params.sceneOnly) m_input.Initialise(&m_messages, &m_timer, &m_config);
  // 9. Shaders: textures and surface shaders.
  m_shaders.Initialise(services, &m_config.GetSettings().r_texture_anisotropy, &m_gl);
  // 10. Octree builder.
  m_octreeBuilder.Initialise(&m_messages, &m_memory);

  // 11. Cameras.
  m_cameras.Initialise(&m_messages, &m_memory, surface);

  // 12. Models.
  m_models.Initialise(services, &m_cameras, &m_shaders, &m_octreeBuilder);
  // 13. Sprite groups.
  m_spriteGroups.Initialise(&m_messages, &m_memory, &m_cameras, &m_shaders);
  // 14. Particle systems.
  m_particleSystems.Initialise(services, &m_shaders, &m_spriteGroups);
  // 15. Renderer.
  m_renderer.Initialise(services, &m_config, &m_cameras, &m_gl, &m_models, &m_spriteGroups);
  if (!m_params.sceneOnly) {
    // 16. Capture.
    m_capture.Initialise(services, &m_config, surface, &m_shaders);
    // 17. Music.
    m_music.Initialise(&m_messages, &m_memory, &m_files);
  }

  // 18. The C library's random numbers.
  std::srand(os::TickCount());
}

void CEngine::RegisterPacingEntries() {
  using T = ConfigType;
  SPacingSettings& s = m_pacingSettings;
  m_config.CreateCommand("r_max_fps", T::Int, false, true, &s.r_max_fps, "30");
  m_config.CreateCommand("r_pause_covered", T::Bool, false, true, &s.r_pause_covered, "1");
  m_config.CreateCommand("s_pause_music_fullscreen", T::Bool, false, true, &s.s_pause_music_fullscreen, "1");
  m_config.CreateCommand("v_span_monitors", T::Bool, false, true, &s.v_span_monitors, "0");
}

bool CEngine::WaitForFrame() {
  WatchDesktop();
  if (m_desktopWatch.IsDrawingPaused()) {
    // Nothing to draw: the desktop's next change, or the next look at the
    // monitors' power, wakes the loop.
    const uint32_t untilLook = m_desktopWatch.MillisecondsUntilLook(os::TickCount());
    m_window.WaitForEvent(static_cast<int32_t>(untilLook > 0 ? untilLook : 1));
    // The input devices are still read, so their events do not pile up at
    // the X server through a long pause.
    m_input.Update();
    return false;
  }
  const int32_t maxFps = m_pacingSettings.r_max_fps;
  const int32_t waitMs = m_pacer.MillisecondsUntilDue(maxFps);
  if (waitMs > 0) {
    m_window.WaitForEvent(waitMs);
    return false;
  }
  m_pacer.FrameStarted(maxFps);
  return true;
}

void CEngine::WatchDesktop() {
  // Only the wallpaper pauses; a window the user opened is looked at.
  if (!m_window.HasParent() || !m_window.GetWindow()) return;
  const SPacingSettings& s = m_pacingSettings;
  const uint32_t changes = m_desktopWatch.Update(os::TickCount(), m_window.TakeDesktopChanged(),
                                                 s.r_pause_covered, s.s_pause_music_fullscreen, m_window);
  if (changes & CDesktopWatch::MonitorsChanged_) {
    os::SWindowRect bounds{};
    if (m_desktopWatch.GetMonitorBounds(bounds)) m_window.FitDesktop(bounds);
    m_viewCount = 0;
  }
  if (changes & CDesktopWatch::DrawingPaused_)
    m_messages.Info("...Drawing paused, nobody can see the wallpaper (%u frames drawn)...", m_framesDrawn);
  if (changes & CDesktopWatch::DrawingResumed_) {
    m_messages.Info("...Drawing resumed (%u frames drawn)...", m_framesDrawn);
    // The frame is due at once; the timer clamps the long frame as any other.
    m_pacer.Reset();
    m_resumed = true;
  }
  if (changes & CDesktopWatch::MusicPaused_) {
    m_messages.Info("...Soundtrack paused under a full-screen window...");
    m_music.Pause();
  }
  if (changes & CDesktopWatch::MusicResumed_) {
    m_messages.Info("...Soundtrack resumed...");
    m_music.Resume();
  }
}

void CEngine::UpdateViews() {
  int32_t width = 0;
  int32_t height = 0;
  m_window.GetCurrentSize(width, height);
  // Only the wallpaper has monitors of its own; other windows draw whole.
  if (!m_window.HasParent()) {
    m_viewCount = 0;
    return;
  }
  if (m_viewCount > 0 && m_viewsSpan == m_pacingSettings.v_span_monitors && width == m_viewsWidth &&
      height == m_viewsHeight)
    return;
  m_viewsWidth = width;
  m_viewsHeight = height;
  const os::SWindowRect& placed = m_desktopWatch.GetWindowRect();
  const os::SWindowRect window{placed.x, placed.y, width, height};
  const bool span = m_pacingSettings.v_span_monitors || !m_window.HasParent();
  m_viewCount = MonitorViews(m_desktopWatch.GetState(), window, span, m_views, os::kMaxMonitors);
  m_viewsSpan = m_pacingSettings.v_span_monitors;
  m_widestView = 0;
  for (int32_t i = 1; i < m_viewCount; ++i) {
    const SViewArea& a = m_views[i];
    const SViewArea& w = m_views[m_widestView];
    if (int64_t{a.width} * w.height > int64_t{w.width} * a.height) m_widestView = i;
  }
}

void CEngine::Frame() {
  SEngineSettings& settings = m_config.GetSettings();

  // 1. A pending video-mode change, then the OpenGL error check.
  m_window.FrameStep();

  // 2. A stopped engine only keeps its clock going.
  if (IsStopped()) {
    m_timer.Update(&settings.t_engine_speed);
    return;
  }

  // 3. Input.
  m_input.Update();

  // 4. Cameras. With one view per monitor the scene is culled with the widest
  // of them, whose frustum holds every other's.
  UpdateViews();
  m_cameras.SetViewArea(m_viewCount > 1 ? &m_views[m_widestView] : nullptr);
  m_cameras.UpdateCameras();

  // 5. Shaders: texture animation.
  m_shaders.Update();
  // 6. Models.
  m_models.UpdateModels();
  // 7. Particle systems.
  m_particleSystems.UpdateSystems();
  // 8. Sprite groups.
  m_spriteGroups.Update();
  // 9. Renderer: transparency sort, then the frame's drawing.
  m_renderer.SortTransparent();
  {
    int32_t width = 0;
    int32_t height = 0;
    m_window.GetCurrentSize(width, height);
    m_renderer.DrawViews(m_views, m_viewCount, width, height);
  }

  // 10. The screenshot key: a key going down (not a character) with the code of F10.
  uint8_t code = 0;
  bool isCharacter = false;
  if (m_input.GetKeyEvent(code, isCharacter) && !isCharacter && code == kScreenshotKey)
    m_config.SetIdleAt(m_config.GetCommands().takeScreenshot, false);

  // 11. Capture: a pending screenshot, a movie frame.
  m_capture.Update();
  // 12. Music: restart at the end of the track.
  m_music.Update();

  // 13. The finished picture.
  m_window.SwapBuffers();
  ++m_framesDrawn;

  // 14. A pending "reset_config".
  if (!m_config.IsIdleAt(m_config.GetCommands().resetConfig)) {
    m_config.SetIdleAt(m_config.GetCommands().resetConfig, true);
    m_config.ResetAll();
  }

  // 15. The frame's duration.
  m_timer.Update(&settings.t_engine_speed);

  // 16. The exit request.
  if (IsExitRequested()) m_messages.Info("\nExiting...\n");
}

void CEngine::SaveConfigOnce() {
  // The configuration is saved only when it was read whole: after a failed
  // start it would replace the user's file with the defaults. Saving happens
  // once, even when a fatal error brings the entry point here a second time.
  if (!m_configLoaded) return;
  m_configLoaded = false;
  if (m_params.noSave) return;
  SEngineSettings& settings = m_config.GetSettings();
  if (m_params.forceWindowed) settings.v_fullscreen = m_savedFullscreen;
  if (m_params.forceNoVsync) settings.v_vsync = m_savedVsync;
  m_config.SaveFile();
}

void CEngine::EndAfterLostDisplay() {
  m_messages.Error("The connection to the display was lost; the run ends");
  SaveConfigOnce();
  m_messages.Shutdown();
}

void CEngine::Shutdown() {
  if (m_framesDrawn > 0) m_messages.Info("...Frames drawn: %u...", m_framesDrawn);
  m_framesDrawn = 0;
  SaveConfigOnce();
  m_config.Release();
  // Music, then the capture, which closes a movie.
  m_music.Shutdown();
  m_capture.Shutdown();
  m_renderer.Shutdown();
  m_particleSystems.Shutdown();
  m_spriteGroups.Shutdown();
  m_models.Shutdown();
  m_cameras.Shutdown();
  m_octreeBuilder.Shutdown();
  m_shaders.Shutdown();
  m_input.Shutdown();
  m_window.DestroyWindow();
  // gl on the caller's surface; the window gave back its own.
  m_gl.Release();
  m_files.Shutdown();
  m_memory.Release();
  m_messages.Shutdown();
}

void CEngine::LoadConfig() {
  m_config.LoadFile();
  SEngineSettings& settings = m_config.GetSettings();
  m_savedFullscreen = settings.v_fullscreen;
  m_savedVsync = settings.v_vsync;
  if (m_params.forceWindowed) settings.v_fullscreen = false;
  if (m_params.forceNoVsync) settings.v_vsync = false;
}

bool CEngine::IsExitRequested() const {
  return !m_config.IsIdleAt(m_config.GetCommands().exit);
}

bool CEngine::IsStopped() const {
  return m_config.GetSettings().s_stop_engine;
}

const char* CEngine::GetVersionString() const {
  // "%s %d.%0.2d": the '0' flag means nothing beside a precision, so it is
  // left out of the format; the text is the same.
  std::snprintf(g_versionString, sizeof g_versionString, "%s %d.%.2d",
                m_params.name ? m_params.name : kDefaultName, m_params.version / 100, m_params.version % 100);
  return g_versionString;
}

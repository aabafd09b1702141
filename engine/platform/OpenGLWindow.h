#pragma once
// The engine's one window with its OpenGL rendering context, in one of three
// shapes: full screen in a video mode chosen from the configuration, an
// ordinary window of the configured size, or the wallpaper window that fills
// its parent (the desktop). It validates the configured resolution against
// its own table, searches the display's list for the smallest matching
// full-screen mode, falls back to a window when there is none, sets the gamma
// ramp from v_brightness and the swap interval from v_vsync, and restores
// the display when it is destroyed. Its event handling turns the close
// request into the command "exit" and hands key messages to the input side.
#include <cstdint>

#include "engine/platform/DesktopWatch.h"
#include "engine/platform/KeyEvent.h"
#include "engine/render/Camera.h"
#include "engine/resources/EngineServices.h"
#include "os/Window.h"

class CMessageManager;
class CMemoryManager;
class CTimer;
class CConfigManager;
class COpenGLSubsystem;
class COpenGLDriver;

// One row of the window's resolution table.
struct SResolution {
  char name[256];
  int32_t width;
  int32_t height;
};

class COpenGLWindow : public CResolutionSource, public IDesktopSource {
 public:
  static constexpr int kResolutionCount = 10;
  static constexpr int kChildRow = 9;        // the row of a window with a parent
  static constexpr int kNamedRows = 9;       // rows 0..8 can be chosen by name
  static constexpr int kDefaultRow = 4;      // "800x600"
  static constexpr int32_t kNoMode = 10000;  // the mode search's "none yet" size
  static constexpr int32_t kMinFrequency = 60;
  static constexpr int32_t kMaxFrequency = 240;

  // Fills the resolution table; everything else stays empty until CreateWindow.
  COpenGLWindow();
  ~COpenGLWindow() override = default;
  COpenGLWindow(const COpenGLWindow&) = delete;
  COpenGLWindow& operator=(const COpenGLWindow&) = delete;

  // Makes the window and its context, initialises gl on the current context
  // and applies the display settings. parent none gives the full-screen or
  // windowed shape; a parent (the desktop, os::IWindowSystem::GetDesktopWindow)
  // the wallpaper shape. Failing to get a window or a context is fatal
  // (SFatalErrorExceptionStruct); DestroyWindow undoes what was done.
  void CreateWindow(const SEngineServices& services, CConfigManager* config, CKeyEventRecorder* input,
                    COpenGLSubsystem* gl, os::WindowHandle parent, const char* title, bool cursorVisible,
                    bool showInTaskbar);
  // Releases gl, the context and the window and puts the display back;
  // harmless when the window was never created or is gone already.
  void DestroyWindow();

  // First step of every frame: a pending "change_video_mode", then the
  // OpenGL error check.
  void FrameStep();
  void SwapBuffers();
  // Applies changed video variables to the existing window.
  void ChangeVideoMode();

  // Takes one waiting event of the window (or a close request by signal) and
  // handles it; false when none waits. The loop runs a frame only then.
  bool DispatchEvent();
  // Sleeps until an event waits (a close request by signal included) or
  // timeoutMs milliseconds have passed.
  void WaitForEvent(int32_t timeoutMs);
  // True once after events said that the desktop around the window changed
  // (windows, monitors, the screen saver).
  bool TakeDesktopChanged();
  // IDesktopSource: the desktop around the window, and the window's place.
  bool ReadDesktop(bool withWindows, os::SDesktopState& state) override;
  bool ReadWindowRect(os::SWindowRect& rect) override;
  // The wallpaper follows the monitors: given the rectangle around all of
  // them (a window handed over follows the size its owner gives it
  // instead), it takes that size and place. True when the size changed.
  bool FitDesktop(const os::SWindowRect& monitorBounds);
  // The window's handling of one event: the close request triggers "exit";
  // a key going down and a typed character (code 32 and above) are recorded
  // for the input side with the timer's GetTime.
  void HandleEvent(const os::SWindowEvent& event);

  // The steps of creation and of a video-mode change.
  void SelectResolution();
  bool SetFullscreenMode();
  void ApplyDisplaySettings();
  void ApplyGamma();

  SResolution GetCurrentResolution() const { return m_resolutions[m_current]; }
  // CResolutionSource: the pixel size of the current row, for the cameras.
  void GetCurrentSize(int32_t& width, int32_t& height) const override;
  int32_t GetCurrentIndex() const { return m_current; }
  const SResolution& GetResolution(int index) const;

  // Shows the cursor and minimises the window; Refocus hides the cursor again
  // (unless it is to stay visible) and gives the window the focus back.
  void Minimise();
  void Refocus();

  os::WindowHandle GetWindow() const { return m_window; }
  bool HasParent() const { return m_parent != nullptr; }
  // The ramp computed from v_brightness, and the one found at creation.
  const os::SGammaRamp& GetRamp() const { return m_ramp; }
  const os::SGammaRamp& GetSavedRamp() const { return m_savedRamp; }

  // The OpenGL driver that gl is initialised with; none means the real one.
  void SetOpenGLDriver(COpenGLDriver* driver) { m_glDriver = driver; }

 private:
  os::EWindowShape ChooseShape();
  os::SWindowRect WindowRect() const;
  void BringToFront();

  COpenGLSubsystem* m_gl = nullptr;
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CTimer* m_timer = nullptr;
  CConfigManager* m_config = nullptr;
  CKeyEventRecorder* m_input = nullptr;
  COpenGLDriver* m_glDriver = nullptr;
  os::WindowHandle m_parent = nullptr;
  bool m_cursorVisible = true;
  bool m_showInTaskbar = true;
  bool m_registered = false;  // the video part is running
  os::WindowHandle m_window = nullptr;
  os::ContextHandle m_renderContext = nullptr;
  os::EWindowShape m_shape = os::EWindowShape::Windowed;
  os::SWindowRect m_parentRect{0, 0, 0, 0};
  int32_t m_current = kDefaultRow;
  SResolution m_resolutions[kResolutionCount];
  os::SGammaRamp m_savedRamp{};
  os::SGammaRamp m_ramp{};
  bool m_haveSavedRamp = false;  // the display gave its ramp at creation
  bool m_rampChanged = false;    // a ramp of ours was accepted
  bool m_gammaRefusalLogged = false;
  bool m_desktopChanged = false;
};

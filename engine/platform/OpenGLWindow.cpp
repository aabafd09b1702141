/*
 * Runs the engine's window from creation to destruction: size, shape, rendering context, gamma
 * ramp and events. A parent handle makes it the wallpaper, which takes the parent's size and
 * leaves the display's mode and gamma alone; without one the console variables choose the row and
 * the mode. CreateWindow and ChangeVideoMode both call SelectResolution before ChooseShape and
 * WindowRect, which depend on the row it picks, and finish with BringToFront and
 * ApplyDisplaySettings. Events become flags or a recorded key for later steps rather than acting
 * at once.
 */
#include "engine/platform/OpenGLWindow.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/console/ConfigManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/render/OpenGLSubsystem.h"
#include "shared/base/Text.h"

namespace {

struct SRow {
  const char* name;
  int32_t width;
  int32_t height;
};

// The sizes are starting values: child_mode has none of its own and gets the parent's in
// SelectResolution.
constexpr SRow kRows[COpenGLWindow::kResolutionCount] = {
    {"320x240", 320, 240},     {"400x300", 400, 300},   {"512x384", 512, 384},     {"640x480", 640, 480},
    {"800x600", 800, 600},     {"1024x768", 1024, 768}, {"1280x1024", 1280, 1024}, {"1600x1200", 1600, 1200},
    {"2048x1536", 2048, 1536}, {"child_mode", 0, 0},
};

// The size the wallpaper row takes when the parent cannot tell its own.
constexpr int32_t kFallbackChildWidth = 800;
constexpr int32_t kFallbackChildHeight = 600;

void CopyName(char (&out)[256], const char* text) {
  std::snprintf(out, sizeof out, "%s", text);
}

}  // namespace

COpenGLWindow::COpenGLWindow() {
  for (int i = 0; i < kResolutionCount; ++i) {
    CopyName(m_resolutions[i].name, kRows[i].name);
    m_resolutions[i].width = kRows[i].width;
    m_resolutions[i].height = kRows[i].height;
  }
}

const SResolution& COpenGLWindow::GetResolution(int index) const {
  // An index out of range gives the current row rather than failing.
  if (index < 0 || index >= kResolutionCount) return m_resolutions[m_current];
  return m_resolutions[index];
}

void COpenGLWindow::GetCurrentSize(int32_t& width, int32_t& height) const {
  width = m_resolutions[m_current].width;
  height = m_resolutions[m_current].height;
}

// ------------------------------------------------------------------ modes

void COpenGLWindow::SelectResolution() {
  if (m_parent) {
    m_current = kChildRow;
    os::SWindowRect rect{};
    // A parent that cannot be read, or has no size, leaves the last known rectangle in use; the
    // fallback of 800x600 applies when there is none yet.
    if (os::ActiveWindowSystem().GetWindowRect(m_parent, rect) && rect.width > 0 && rect.height > 0) {
      m_parentRect = rect;
    } else if (m_parentRect.width <= 0 || m_parentRect.height <= 0) {
      m_parentRect = {0, 0, kFallbackChildWidth, kFallbackChildHeight};
    }
    m_resolutions[kChildRow].width = m_parentRect.width;
    m_resolutions[kChildRow].height = m_parentRect.height;
    return;
  }
  SEngineSettings& settings = m_config->GetSettings();
  if (settings.v_bpp != 16 && settings.v_bpp != 32) m_config->ResetToDefault("v_bpp");
  // The default always names a row; should it not, the default row is taken
  // rather than searching for ever.
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (int i = 0; i < kNamedRows; ++i) {
      if (ascii::EqualsIgnoreCase(settings.v_resolutin, m_resolutions[i].name)) {
        m_current = i;
        return;
      }
    }
    // The first pass tries the user's name; on a miss the variable is reset and the second pass
    // looks for the default.
    if (attempt == 0) {
      m_messages->Info("Resolution %s is incorrect. Setting default...", settings.v_resolutin);
      m_config->ResetToDefault("v_resolutin");
    }
  }
  m_current = kDefaultRow;
  CopyName(settings.v_resolutin, m_resolutions[kDefaultRow].name);
}

// Narrows the display's modes down to one that holds the chosen row, has the wanted depth and does
// not refresh faster than v_frequency, then switches to it. False means nothing fitted or the
// switch failed; ChooseShape then falls back to a window.
bool COpenGLWindow::SetFullscreenMode() {
  SEngineSettings& settings = m_config->GetSettings();
  if (settings.v_frequency < kMinFrequency) settings.v_frequency = kMinFrequency;
  if (settings.v_frequency > kMaxFrequency) settings.v_frequency = kMaxFrequency;

  os::IDisplay& display = os::ActiveDisplay();
  const SResolution& row = m_resolutions[m_current];
  bool found = false;
  os::SDisplayMode best{kNoMode, kNoMode, 0, 0};
  os::SDisplayMode mode{};
  for (int32_t index = 0; display.GetMode(index, mode); ++index) {
    if (!display.TestMode(mode)) continue;
    if (mode.bitsPerPixel != settings.v_bpp) continue;
    if (mode.width < row.width || mode.height < row.height) continue;
    // A candidate may not exceed best in width or height. For a row of 1280x1024, 1920x1080 is
    // taken first, 1600x1200 is then refused for its height, and 1280x1024 replaces it. At equal
    // size the later mode wins, whatever its refresh rate.
    if (mode.width > best.width || mode.height > best.height) continue;
    if (mode.refreshRate > settings.v_frequency) continue;
    best = mode;
    found = true;
  }
  if (!found || !display.SwitchToMode(best)) return false;
  m_messages->Info("......Resolution: %s", row.name);
  m_messages->Info("......Bpp: %d", best.bitsPerPixel);
  m_messages->Info("......Frequency: %d", best.refreshRate);
  return true;
}

// The shape for the current variables; without a parent this is the
// full-screen attempt with its fall-back to a window.
os::EWindowShape COpenGLWindow::ChooseShape() {
  if (m_parent) return os::EWindowShape::Desktop;
  SEngineSettings& settings = m_config->GetSettings();
  // v_fullscreen is cleared on failure, so the window gets the windowed shape and the next change
  // of mode does not try again unless the variable is set anew.
  if (settings.v_fullscreen && !SetFullscreenMode()) {
    m_messages->Error("The requested fullscreen mode is not supported! Use windowed mode");
    settings.v_fullscreen = false;
  }
  return settings.v_fullscreen ? os::EWindowShape::Fullscreen : os::EWindowShape::Windowed;
}

os::SWindowRect COpenGLWindow::WindowRect() const {
  if (m_parent) return m_parentRect;
  const SResolution& row = m_resolutions[m_current];
  return {0, 0, row.width, row.height};
}

// Shown and brought forward; the wallpaper lies below every other window, so
// it is only shown.
void COpenGLWindow::BringToFront() {
  os::IWindowSystem& windows = os::ActiveWindowSystem();
  windows.ShowWindow(m_window);
  if (m_parent) return;
  windows.RaiseWindow(m_window);
  windows.FocusWindow(m_window);
}

// ------------------------------------------------------------------ creation

void COpenGLWindow::CreateWindow(const SEngineServices& services, CConfigManager* config,
                                 CKeyEventRecorder* input, COpenGLSubsystem* gl, os::WindowHandle parent,
                                 const char* title, bool cursorVisible, bool showInTaskbar) {
  m_messages = services.messages;
  m_memory = services.memory;
  m_timer = services.timer;
  m_config = config;
  m_input = input;
  m_gl = gl;
  m_parent = parent;
  m_cursorVisible = cursorVisible;
  m_showInTaskbar = showInTaskbar;
  m_haveSavedRamp = false;
  m_rampChanged = false;
  m_gammaRefusalLogged = false;
  m_messages->Info(" ");
  m_messages->Info("OpenGL window creation:");

  // Comes first because ChooseShape and WindowRect read the row or the parent's rectangle it
  // stores, and the pixel format takes v_bpp after it has been corrected.
  SelectResolution();
  const os::SPixelFormat pixelFormat{m_config->GetSettings().v_bpp, 24, 8, true};

  os::IWindowSystem& windows = os::ActiveWindowSystem();
  if (!m_cursorVisible) windows.ShowCursor(false);

  m_messages->Info("...Registering the window class...");
  if (!windows.Initialise()) m_messages->Fatal("Failed to register the window class");
  // One catch per registration, given back when the window is destroyed.
  if (!m_registered) os::CatchCloseSignals();
  m_registered = true;

  if (!m_parent) m_messages->Info("...Changing video settings...");
  m_shape = ChooseShape();

  const os::SWindowDesc desc{m_shape, title ? title : "", WindowRect(), pixelFormat, m_showInTaskbar};
  m_window = windows.CreateWindow(desc);
  if (!m_window) m_messages->Fatal("Failed to create window");
  if (!m_parent) windows.SetTopmost(m_window, true);

  // The device context and the pixel format come with the window itself.
  m_messages->Info("...Creating a OpenGL device context...");
  m_messages->Info("...Searching a suitable pixel format...");
  m_messages->Info("...Setup the pixel format...");

  m_messages->Info("...Creating a OpenGL rendering context...");
  m_renderContext = windows.CreateContext(m_window);
  if (!m_renderContext) m_messages->Fatal("Failed to create a OpenGL rendering context");

  m_messages->Info("...Activating the OpenGL rendering context...");
  // OpenGL calls need a current context, so this has to precede m_gl->Initialise.
  if (!windows.MakeCurrent(m_window, m_renderContext))
    m_messages->Fatal("Failed to activation the OpenGL rendering context");

  if (m_gl) m_gl->Initialise(m_messages, m_memory, m_config, m_glDriver);

  BringToFront();
  // The ramp must be read before ApplyDisplaySettings replaces it, or the user's own would be
  // lost.
  m_haveSavedRamp = os::ActiveDisplay().GetGammaRamp(m_window, m_savedRamp);
  ApplyDisplaySettings();
}

void COpenGLWindow::ApplyDisplaySettings() {
  // A gamma ramp acts on the whole display, not just on this window, so the wallpaper leaves it
  // alone.
  if (!m_parent) ApplyGamma();
  if (m_gl && m_gl->HasSwapControl())
    os::ActiveWindowSystem().SetSwapInterval(m_config->GetSettings().v_vsync ? 1 : 0);
}

void COpenGLWindow::ApplyGamma() {
  SEngineSettings& settings = m_config->GetSettings();
  if (!(settings.v_brightness >= 0.0f)) settings.v_brightness = 0.0f;  // also a value that is not a number
  if (settings.v_brightness > 1.0f) settings.v_brightness = 1.0f;
  // The exponent runs from 1.1 at brightness 0 to 0.1 at brightness 1. The added 0.1 keeps it
  // above zero: with 0, pow would give 1 for every entry, black included. At brightness 0.5 it is
  // 0.6, and entry 128 becomes 0.5 to the power 0.6, about 0.66, times 65535, so about 43237 where
  // a straight line would give 32767.
  const float exponent = 1.0f - settings.v_brightness + 0.1f;
  for (int i = 0; i < 256; ++i) {
    double value = std::pow(i * 0.00390625, static_cast<double>(exponent)) * 65535.0;
    if (value < 0.0) value = 0.0;
    if (value > 65535.0) value = 65535.0;
    const auto entry = static_cast<uint16_t>(value);
    m_ramp.red[i] = entry;
    m_ramp.green[i] = entry;
    m_ramp.blue[i] = entry;
  }
  // m_rampChanged tells DestroyWindow that there is something to put back. A refusal is logged
  // once per created window, although each change of mode tries again.
  if (os::ActiveDisplay().SetGammaRamp(m_window, m_ramp)) {
    m_rampChanged = true;
  } else if (!m_gammaRefusalLogged) {
    m_messages->Warning("Failed to set the gamma ramp");
    m_gammaRefusalLogged = true;
  }
}

// ------------------------------------------------------------------ frames

void COpenGLWindow::FrameStep() {
  if (m_config && !m_config->IsIdleAt(m_config->GetCommands().changeVideoMode)) {
    // An idle flag of false stands for a request. It is set back before the change runs, so one
    // request gives one change.
    m_config->SetIdleAt(m_config->GetCommands().changeVideoMode, true);
    ChangeVideoMode();
  }
  if (m_gl) m_gl->CheckErrors();
}

void COpenGLWindow::SwapBuffers() {
  if (m_window) os::ActiveWindowSystem().SwapBuffers(m_window);
}

void COpenGLWindow::ChangeVideoMode() {
  if (!m_window) return;
  m_messages->Info("...Changing video settings...");
  SelectResolution();
  os::IWindowSystem& windows = os::ActiveWindowSystem();
  // Leaves any earlier full-screen mode first, so a change to windowed ends on the desktop's mode;
  // ChooseShape switches again if needed.
  if (!m_parent) os::ActiveDisplay().RestoreDesktopMode();
  m_shape = ChooseShape();
  windows.SetShape(m_window, m_shape, WindowRect());
  if (!m_parent) windows.SetTopmost(m_window, true);
  BringToFront();
  ApplyDisplaySettings();
}

// ------------------------------------------------------------------ events

bool COpenGLWindow::DispatchEvent() {
  // A close signal is taken ahead of the queue, and even when no window system is registered. True
  // means one event was handled, so a caller can repeat until false.
  if (os::TakeCloseSignal()) {
    HandleEvent({os::SWindowEvent::Close_, 0});
    return true;
  }
  if (!m_registered) return false;
  os::SWindowEvent event{};
  if (!os::ActiveWindowSystem().PollEvent(event)) return false;
  HandleEvent(event);
  return true;
}

void COpenGLWindow::WaitForEvent(int32_t timeoutMs) {
  if (!m_registered) return;
  os::ActiveWindowSystem().WaitEvent(timeoutMs);
}

void COpenGLWindow::HandleEvent(const os::SWindowEvent& event) {
  switch (event.type) {
    case os::SWindowEvent::Close_:
      // Closing just requests the exit command; the window stays until DestroyWindow is called.
      if (m_config) m_config->SetIdleAt(m_config->GetCommands().exit, false);
      break;
    case os::SWindowEvent::KeyDown_:
      // The time stored here is what ExpireKeyEvent later compares with the timer to end the
      // event.
      if (m_input)
        m_input->RecordKeyEvent(m_timer ? m_timer->GetTime() : 0.0f, false,
                                static_cast<uint8_t>(event.code & 0xFFu));
      break;
    case os::SWindowEvent::Character_:
      // Control characters such as Enter (13) are dropped; the recorder holds a single event, and
      // they would replace a key-down event still waiting there.
      if (event.code < 32) break;
      if (m_input)
        m_input->RecordKeyEvent(m_timer ? m_timer->GetTime() : 0.0f, true,
                                static_cast<uint8_t>(event.code & 0xFFu));
      break;
    case os::SWindowEvent::DesktopChanged_:
      m_desktopChanged = true;
      break;
  }
}

bool COpenGLWindow::ReadDesktop(bool withWindows, os::SDesktopState& state) {
  if (!m_window) return false;
  return os::ActiveWindowSystem().GetDesktopState(m_window, withWindows, state);
}

bool COpenGLWindow::ReadWindowRect(os::SWindowRect& rect) {
  return m_window && os::ActiveWindowSystem().GetWindowRect(m_window, rect);
}

bool COpenGLWindow::FitDesktop(const os::SWindowRect& monitorBounds) {
  if (!m_window || !m_parent) return false;
  os::SWindowRect rect = monitorBounds;
  // A window that was handed over keeps its own place, so its actual rectangle counts instead of
  // the monitors' bounds.
  if (os::ActiveWindowSystem().IsHandedOver(m_window) && !ReadWindowRect(rect)) return false;
  if (rect.width <= 0 || rect.height <= 0) return false;
  // An unchanged rectangle gives false, so true tells the caller that the size or place really
  // changed.
  if (rect.x == m_parentRect.x && rect.y == m_parentRect.y && rect.width == m_parentRect.width &&
      rect.height == m_parentRect.height)
    return false;
  m_parentRect = rect;
  m_resolutions[kChildRow].width = rect.width;
  m_resolutions[kChildRow].height = rect.height;
  os::ActiveWindowSystem().SetShape(m_window, os::EWindowShape::Desktop, rect);
  if (m_messages) m_messages->Info("...The desktop is now %dx%d...", rect.width, rect.height);
  return true;
}

bool COpenGLWindow::TakeDesktopChanged() {
  // Reading clears the flag, so several desktop events between two calls count as one.
  const bool changed = m_desktopChanged;
  m_desktopChanged = false;
  return changed;
}

void COpenGLWindow::Minimise() {
  if (!m_window) return;
  os::IWindowSystem& windows = os::ActiveWindowSystem();
  // The cursor is shown while minimised; Refocus hides it again if the window was created without
  // one.
  windows.ShowCursor(true);
  windows.MinimiseWindow(m_window);
}

void COpenGLWindow::Refocus() {
  if (!m_window) return;
  os::IWindowSystem& windows = os::ActiveWindowSystem();
  if (!m_cursorVisible) windows.ShowCursor(false);
  // The wallpaper lies below every other window and never takes the focus.
  if (!m_parent) windows.FocusWindow(m_window);
}

// ------------------------------------------------------------------ destruction

void COpenGLWindow::DestroyWindow() {
  // m_messages doubles as the sign that CreateWindow ran; it is cleared at the end, so a second
  // call does nothing.
  if (!m_messages) return;
  os::IWindowSystem& windows = os::ActiveWindowSystem();
  m_messages->Info(" ");
  m_messages->Info("OpenGL window destroying:");
  // Called while the context still exists, since OpenGL objects can be freed only through a
  // current context.
  if (m_gl) m_gl->Release();
  // Only a ramp that was read and then replaced is written back; the
  // wallpaper never replaces it.
  if (m_window && !m_parent && m_haveSavedRamp && m_rampChanged)
    os::ActiveDisplay().SetGammaRamp(m_window, m_savedRamp);
  windows.ShowCursor(true);
  m_messages->Info("...Releasing rendering context...");
  if (m_renderContext) {
    // The context is detached before it is deleted, and the window it was made for is destroyed
    // after it.
    windows.MakeCurrent(nullptr, nullptr);
    windows.DeleteContext(m_renderContext);
    m_renderContext = nullptr;
  }
  m_messages->Info("...Releasing device context...");
  m_messages->Info("...Releasing window...");
  if (m_window) {
    windows.DestroyWindow(m_window);
    m_window = nullptr;
  }
  m_messages->Info("...Unregistering class...");
  if (m_registered) {
    // Balances the Initialise and CatchCloseSignals of CreateWindow; clearing m_registered keeps
    // DispatchEvent from polling afterwards.
    windows.Shutdown();
    os::ReleaseCloseSignals();
    m_registered = false;
  }
  if (!m_parent) {
    m_messages->Info("...Restoring video mode...");
    os::ActiveDisplay().RestoreDesktopMode();
  }
  m_haveSavedRamp = false;
  m_rampChanged = false;
  m_messages = nullptr;
}

#pragma once
// A video driver for tests: a display whose mode list and gamma behaviour the
// test sets, and a window system without real windows that records every
// call that changes something and hands out the events the test queues.
// Constructing one installs it; destroying it returns to the platform's own.
#include <deque>
#include <string>
#include <vector>

#include "os/Desktop.h"
#include "os/Window.h"

namespace os::fake {

class CFakeVideo final : public IDisplay, public IWindowSystem {
 public:
  CFakeVideo();
  ~CFakeVideo() override;
  CFakeVideo(const CFakeVideo&) = delete;
  CFakeVideo& operator=(const CFakeVideo&) = delete;

  // ---- set by the test
  std::vector<SDisplayMode> modes;  // the display's list, in order
  bool refuseGamma = false;         // ramps can be neither read nor set
  bool refuseSwitch = false;        // listed modes cannot be switched to
  SWindowRect desktop{0, 0, 1920, 1080};
  bool failInitialise = false;
  bool failCreateWindow = false;
  bool failCreateContext = false;
  bool failMakeCurrent = false;
  std::deque<SWindowEvent> events;  // handed out by PollEvent, first first
  SDesktopState desktopState{};     // what GetDesktopState reports (known false: cannot tell)
  // The window system of a current context and its extension string.
  EGLWindowSystem windowSystem = EGLWindowSystem::GLX;
  std::string windowSystemExtensions = "GLX_EXT_swap_control ";

  // ---- what happened
  std::vector<std::string> calls;  // one line per call that changes something
  SGammaRamp ramp{};               // the display's ramp (a straight one at first)
  int gammaSets = 0;
  bool inDesktopMode = true;
  SDisplayMode currentMode{};  // the mode last switched to
  int testedModes = 0;         // TestMode calls
  bool cursorVisible = true;
  bool windowExists = false;
  bool contextCurrent = false;
  uint64_t handedOver = 0;  // the id given to HandOverWindow
  // The window is the one handed over (made in the desktop shape after a
  // HandOverWindow): its rectangle is the desktop's, which stands for the
  // owner's window, and SetShape leaves it alone.
  bool windowHandedOver = false;
  SWindowDesc lastDesc{};
  std::string lastTitle;
  EWindowShape shape = EWindowShape::Windowed;
  int swaps = 0;
  int64_t waitedMs = 0;  // the sum of WaitEvent's time-outs while no event waited

  // True when a call line equal to `line` was recorded.
  bool Called(const std::string& line) const;
  // Number of recorded call lines that begin with `prefix`.
  int CountCalls(const std::string& prefix) const;

  // IDisplay
  bool GetMode(int32_t index, SDisplayMode& mode) override;
  bool TestMode(const SDisplayMode& mode) override;
  bool SwitchToMode(const SDisplayMode& mode) override;
  void RestoreDesktopMode() override;
  bool GetGammaRamp(WindowHandle window, SGammaRamp& out) override;
  bool SetGammaRamp(WindowHandle window, const SGammaRamp& in) override;

  // IWindowSystem
  bool Initialise() override;
  void Shutdown() override;
  WindowHandle GetDesktopWindow() override;
  void HandOverWindow(uint64_t id) override;
  bool IsHandedOver(WindowHandle window) override;
  bool GetWindowRect(WindowHandle window, SWindowRect& rect) override;
  WindowHandle CreateWindow(const SWindowDesc& desc) override;
  void DestroyWindow(WindowHandle window) override;
  void SetTopmost(WindowHandle window, bool topmost) override;
  void ShowWindow(WindowHandle window) override;
  void RaiseWindow(WindowHandle window) override;
  void FocusWindow(WindowHandle window) override;
  void MinimiseWindow(WindowHandle window) override;
  bool SetShape(WindowHandle window, EWindowShape newShape, const SWindowRect& rect) override;
  void ShowCursor(bool visible) override;
  ContextHandle CreateContext(WindowHandle window) override;
  bool MakeCurrent(WindowHandle window, ContextHandle context) override;
  void DeleteContext(ContextHandle context) override;
  bool SetSwapInterval(int32_t interval) override;
  void SwapBuffers(WindowHandle window) override;
  GLProc GetProcAddress(const char* name) override;
  EGLWindowSystem CurrentWindowSystem() override;
  const char* WindowSystemExtensions() override;
  bool PollEvent(SWindowEvent& event) override;
  bool WaitEvent(int32_t timeoutMs) override;
  bool GetDesktopState(WindowHandle window, bool withWindows, SDesktopState& state) override;
  int desktopReads = 0;  // GetDesktopState calls

  WindowHandle Window() const;
  ContextHandle Context() const;
  const SVideoDriver* Driver() const { return &m_driver; }

 private:
  void Record(const std::string& line) { calls.push_back(line); }

  SVideoDriver m_driver{};
  char m_window = 0;   // its address is the window's handle
  char m_context = 0;  // its address is the context's handle
  char m_desktop = 0;  // its address is the desktop's handle
};

// The text a call line gives for a shape, a mode and a rectangle.
const char* ShapeName(EWindowShape shape);
std::string ModeText(const SDisplayMode& mode);
std::string RectText(const SWindowRect& rect);

}  // namespace os::fake

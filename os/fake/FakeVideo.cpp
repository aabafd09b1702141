/*
 * Plays a display and a window system in memory: one object serves both interfaces and keeps their
 * state in plain fields that can be read together. There is one window and one context, known by
 * the addresses of private members. A window has to be created before it can take a shape or a
 * context, and a context has to be made current before the window system can be queried. The
 * failure switches are read after the call's line is recorded, so refused calls show up in the
 * list too.
 */
#include "os/fake/FakeVideo.h"

#include <algorithm>
#include <cstdio>

#include "os/Backends.h"

namespace os::fake {

const char* ShapeName(EWindowShape shape) {
  switch (shape) {
    case EWindowShape::Fullscreen:
      return "Fullscreen";
    case EWindowShape::Windowed:
      return "Windowed";
    case EWindowShape::Desktop:
      return "Desktop";
  }
  // Reached when the value matches none of the cases, so that a call line still gets a text.
  return "?";
}

// A mode of 640 by 480 with 32 bits at 60 gives "640x480x32@60". Called compares whole lines, so a
// change of this format changes what it matches.
std::string ModeText(const SDisplayMode& mode) {
  return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
         std::to_string(mode.bitsPerPixel) + "@" + std::to_string(mode.refreshRate);
}

std::string RectText(const SWindowRect& rect) {
  return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
         std::to_string(rect.height);
}

CFakeVideo::CFakeVideo() {
  for (int i = 0; i < 256; ++i) {
    // The factor 257 spreads the index over the full 16 bits: 0 gives 0, 128 gives 32896 and 255
    // gives 65535.
    const auto value = static_cast<uint16_t>(i * 257);
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = value;
  }
  // Both pointers lead back to this object, so the record is valid only as long as the object
  // lives.
  m_driver = {"fake", this, this};
  InstallVideoDriver(&m_driver);
}

CFakeVideo::~CFakeVideo() {
  // A driver that was installed later stays in place.
  if (&ActiveVideoDriver() == &m_driver) InstallVideoDriver(nullptr);
}

bool CFakeVideo::Called(const std::string& line) const {
  return std::find(calls.begin(), calls.end(), line) != calls.end();
}

// With position 0, rfind can match at the start of the line only. A prefix also counts longer
// lines: "MakeCurrent" includes "MakeCurrent none".
int CFakeVideo::CountCalls(const std::string& prefix) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// The handle stays the same after DestroyWindow, so whether the window exists is kept in
// windowExists and has to be checked beside it.
WindowHandle CFakeVideo::Window() const {
  return reinterpret_cast<WindowHandle>(const_cast<char*>(&m_window));
}

ContextHandle CFakeVideo::Context() const {
  return reinterpret_cast<ContextHandle>(const_cast<char*>(&m_context));
}

// ---------------------------------------------------------------- display

bool CFakeVideo::GetMode(int32_t index, SDisplayMode& mode) {
  // Past the end the answer is false and mode is left as it was, so a caller can count up from 0
  // until the list runs out.
  if (index < 0 || static_cast<size_t>(index) >= modes.size()) return false;
  mode = modes[static_cast<size_t>(index)];
  return true;
}

bool CFakeVideo::TestMode(const SDisplayMode& mode) {
  ++testedModes;
  return std::any_of(modes.begin(), modes.end(), [&](const SDisplayMode& m) {
    return m.width == mode.width && m.height == mode.height && m.bitsPerPixel == mode.bitsPerPixel &&
           m.refreshRate == mode.refreshRate;
  });
}

bool CFakeVideo::SwitchToMode(const SDisplayMode& mode) {
  Record("SwitchToMode " + ModeText(mode));
  // A refused switch returns before TestMode, so it does not add to testedModes; any other switch
  // does.
  if (refuseSwitch || !TestMode(mode)) return false;
  currentMode = mode;
  inDesktopMode = false;
  return true;
}

void CFakeVideo::RestoreDesktopMode() {
  Record("RestoreDesktopMode");
  // currentMode keeps its value; this flag alone tells that it no longer applies.
  inDesktopMode = true;
}

bool CFakeVideo::GetGammaRamp(WindowHandle, SGammaRamp& out) {
  Record("GetGammaRamp");
  if (refuseGamma) return false;
  out = ramp;
  return true;
}

bool CFakeVideo::SetGammaRamp(WindowHandle, const SGammaRamp& in) {
  Record("SetGammaRamp");
  if (refuseGamma) return false;
  ramp = in;
  ++gammaSets;
  return true;
}

// ---------------------------------------------------------------- windows

bool CFakeVideo::Initialise() {
  Record("Initialise");
  return !failInitialise;
}

void CFakeVideo::Shutdown() {
  Record("Shutdown");
}

void CFakeVideo::HandOverWindow(uint64_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
  Record(std::string("HandOverWindow ") + text);
  // Nothing else happens until CreateWindow looks at the id.
  handedOver = id;
}

bool CFakeVideo::IsHandedOver(WindowHandle window) {
  return window == Window() && windowExists && windowHandedOver;
}

WindowHandle CFakeVideo::GetDesktopWindow() {
  return reinterpret_cast<WindowHandle>(&m_desktop);
}

bool CFakeVideo::GetWindowRect(WindowHandle window, SWindowRect& rect) {
  if (window == GetDesktopWindow()) {
    rect = desktop;
    return true;
  }
  if (window == Window() && windowExists) {
    rect = windowHandedOver ? desktop : lastDesc.rect;
    return true;
  }
  return false;
}

WindowHandle CFakeVideo::CreateWindow(const SWindowDesc& desc) {
  // Title and call line are stored before the failure check, so a failed creation still shows what
  // was asked for.
  lastTitle = desc.title ? desc.title : "";
  Record(std::string("CreateWindow ") + ShapeName(desc.shape) + " " + RectText(desc.rect) + " colour" +
         std::to_string(desc.pixelFormat.colourBits) + " depth" + std::to_string(desc.pixelFormat.depthBits) +
         " stencil" + std::to_string(desc.pixelFormat.stencilBits) +
         (desc.pixelFormat.doubleBuffer ? " double" : " single") +
         (desc.showInTaskbar ? " taskbar" : " notaskbar"));
  if (failCreateWindow) return nullptr;
  lastDesc = desc;
  // The title's memory is the caller's and may be gone after the call; the text itself is kept in
  // lastTitle.
  lastDesc.title = nullptr;
  shape = desc.shape;
  windowExists = true;
  // Both conditions are needed: an id given earlier has no effect on a fullscreen or windowed
  // window.
  windowHandedOver = desc.shape == EWindowShape::Desktop && handedOver != 0;
  return Window();
}

void CFakeVideo::DestroyWindow(WindowHandle window) {
  Record("DestroyWindow");
  // An unknown handle is recorded but changes nothing. The id in handedOver remains, so the next
  // window in the desktop shape is a handed-over one again.
  if (window == Window()) {
    windowExists = false;
    windowHandedOver = false;
  }
}

void CFakeVideo::SetTopmost(WindowHandle, bool topmost) {
  Record(std::string("SetTopmost ") + (topmost ? "1" : "0"));
}

void CFakeVideo::ShowWindow(WindowHandle) {
  Record("ShowWindow");
}

void CFakeVideo::RaiseWindow(WindowHandle) {
  Record("RaiseWindow");
}

void CFakeVideo::FocusWindow(WindowHandle) {
  Record("FocusWindow");
}

void CFakeVideo::MinimiseWindow(WindowHandle) {
  Record("MinimiseWindow");
}

bool CFakeVideo::SetShape(WindowHandle window, EWindowShape newShape, const SWindowRect& rect) {
  Record(std::string("SetShape ") + ShapeName(newShape) + " " + RectText(rect));
  if (window != Window() || !windowExists) return false;
  shape = newShape;
  lastDesc.shape = newShape;
  if (!(windowHandedOver && newShape == EWindowShape::Desktop)) lastDesc.rect = rect;
  return true;
}

void CFakeVideo::ShowCursor(bool visible) {
  Record(std::string("ShowCursor ") + (visible ? "1" : "0"));
  cursorVisible = visible;
}

ContextHandle CFakeVideo::CreateContext(WindowHandle window) {
  Record("CreateContext");
  if (failCreateContext || window != Window() || !windowExists) return nullptr;
  return Context();
}

bool CFakeVideo::MakeCurrent(WindowHandle window, ContextHandle context) {
  // A null context succeeds even with failMakeCurrent set. A call that fails further down leaves
  // contextCurrent as it was.
  if (!context) {
    Record("MakeCurrent none");
    contextCurrent = false;
    return true;
  }
  Record("MakeCurrent");
  if (failMakeCurrent || window != Window() || context != Context()) return false;
  contextCurrent = true;
  return true;
}

void CFakeVideo::DeleteContext(ContextHandle) {
  Record("DeleteContext");
}

bool CFakeVideo::SetSwapInterval(int32_t interval) {
  Record("SetSwapInterval " + std::to_string(interval));
  return true;
}

void CFakeVideo::SwapBuffers(WindowHandle) {
  // Only counted, so a loop of frames adds no lines to the calls.
  ++swaps;
}

bool CFakeVideo::GetDesktopState(WindowHandle, bool withWindows, SDesktopState& state) {
  ++desktopReads;
  // Without withWindows the caller's own window list has to survive: it is put aside, the whole
  // state is overwritten, and the list is put back. The copy runs in both cases, so state has to
  // come in with a windowCount from 0 to kMaxCoveringWindows.
  const int32_t windows = state.windowCount;
  SCoveringWindow kept[kMaxCoveringWindows];
  std::copy(state.windows, state.windows + windows, kept);
  state = desktopState;
  if (!withWindows) {
    state.windowCount = windows;
    std::copy(kept, kept + windows, state.windows);
  }
  return state.known;
}

bool CFakeVideo::WaitEvent(int32_t timeoutMs) {
  // No real time passes: the wait is counted, and the test's clock moves.
  if (!events.empty()) return true;
  // Zero and negative time-outs add nothing, and the call returns at once.
  if (timeoutMs > 0) waitedMs += timeoutMs;
  return false;
}

GLProc CFakeVideo::GetProcAddress(const char*) {
  return nullptr;
}

EGLWindowSystem CFakeVideo::CurrentWindowSystem() {
  return contextCurrent ? windowSystem : EGLWindowSystem::NoContext;
}

// The pointer leads into the field's own text and holds until the test changes that string.
const char* CFakeVideo::WindowSystemExtensions() {
  return contextCurrent ? windowSystemExtensions.c_str() : nullptr;
}

bool CFakeVideo::PollEvent(SWindowEvent& event) {
  if (events.empty()) return false;
  event = events.front();
  events.pop_front();
  return true;
}

}  // namespace os::fake

namespace os {
namespace {

// The fake chosen by name: one instance for the whole run.
const SVideoDriver* MakeFake() {
  // Made at the first call, and its constructor already installs it. Being static, it outlives
  // this call, so the returned pointer stays valid.
  static fake::CFakeVideo video;
  return video.Driver();
}

}  // namespace

const SVideoBootstrap kFakeVideoBootstrap{"fake", "a stand-in without windows, for tests", MakeFake};

}  // namespace os

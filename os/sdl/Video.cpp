// The platform's video driver on SDL2: the display's modes and gamma ramp,
// the window in its three shapes with its OpenGL context, and the events.
// On X11 the desktop shape is a window of the desktop type (os/x11), or the
// window that XSCREENSAVER_WINDOW hands over.
#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "os/Desktop.h"
#include "os/Window.h"
#include "os/x11/X11Desktop.h"

// Xlib's headers come last: they define macros (None, Bool, Status) that
// must not reach the headers above.
#include <SDL_syswm.h>

namespace os {
namespace {

// ---------------------------------------------------------------- keys

// The virtual-key code of a key as the window's key-down message carries it
// (letters and digits are their upper-case characters, F1 is 0x70, F10 0x79);
// 0 for keys that have none.
uint32_t VirtualKeyOfKeycode(SDL_Keycode key) {
  // SDL names letter keys by their lower-case character whatever Shift does, so the distance from
  // 'a' is added to 'A': SDLK_c gives 'A' + 2 = 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint32_t>(0x70 + (key - SDLK_F1));
  // The virtual-key codes run straight on from F12 (0x7B) to F13 (0x7C), but SDL's key codes have
  // a gap there, so one range cannot cover both.
  if (key >= SDLK_F13 && key <= SDLK_F24) return static_cast<uint32_t>(0x7C + (key - SDLK_F13));
  // SDL orders the keypad digits 1 to 9 and then 0, so 0 has its own case below. Keypad 5 gives
  // 0x61 + 4 = 0x65.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint32_t>(0x61 + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_BACKSPACE:
      return 0x08;
    case SDLK_TAB:
      return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 0x0D;
    // Left and right Shift share one code, as do the two Ctrl and the two Alt keys; the side is
    // lost here.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 0x11;
    case SDLK_LALT:
    case SDLK_RALT:
      return 0x12;
    case SDLK_PAUSE:
      return 0x13;
    case SDLK_CAPSLOCK:
      return 0x14;
    case SDLK_ESCAPE:
      return 0x1B;
    case SDLK_SPACE:
      return 0x20;
    case SDLK_PAGEUP:
      return 0x21;
    case SDLK_PAGEDOWN:
      return 0x22;
    case SDLK_END:
      return 0x23;
    case SDLK_HOME:
      return 0x24;
    case SDLK_LEFT:
      return 0x25;
    case SDLK_UP:
      return 0x26;
    case SDLK_RIGHT:
      return 0x27;
    case SDLK_DOWN:
      return 0x28;
    case SDLK_PRINTSCREEN:
      return 0x2C;
    case SDLK_INSERT:
      return 0x2D;
    case SDLK_DELETE:
      return 0x2E;
    case SDLK_LGUI:
      return 0x5B;
    case SDLK_RGUI:
      return 0x5C;
    case SDLK_APPLICATION:
      return 0x5D;
    case SDLK_KP_0:
      return 0x60;
    case SDLK_KP_MULTIPLY:
      return 0x6A;
    case SDLK_KP_PLUS:
      return 0x6B;
    case SDLK_KP_MINUS:
      return 0x6D;
    case SDLK_KP_PERIOD:
      return 0x6E;
    case SDLK_KP_DIVIDE:
      return 0x6F;
    case SDLK_NUMLOCKCLEAR:
      return 0x90;
    case SDLK_SCROLLLOCK:
      return 0x91;
    case SDLK_SEMICOLON:
      return 0xBA;
    case SDLK_EQUALS:
      return 0xBB;
    case SDLK_COMMA:
      return 0xBC;
    case SDLK_MINUS:
      return 0xBD;
    case SDLK_PERIOD:
      return 0xBE;
    case SDLK_SLASH:
      return 0xBF;
    case SDLK_BACKQUOTE:
      return 0xC0;
    case SDLK_LEFTBRACKET:
      return 0xDB;
    case SDLK_BACKSLASH:
      return 0xDC;
    case SDLK_RIGHTBRACKET:
      return 0xDD;
    case SDLK_QUOTE:
      return 0xDE;
    default:
      break;
  }
  return 0;
}

// Keys whose layout gives a letter of another alphabet are named by their
// position on the US layout.
uint32_t VirtualKeyOf(const SDL_Keysym& key) {
  // The layout's name goes before the position, so a Latin layout that moves its letters, such as
  // AZERTY, reports the letter printed on the key.
  if (const uint32_t code = VirtualKeyOfKeycode(key.sym)) return code;
  // Only the 26 letter positions are translated. A key elsewhere that the layout names with a
  // foreign letter gives 0, and PollEvent then reports no key-down for it.
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
    return static_cast<uint32_t>('A' + (key.scancode - SDL_SCANCODE_A));
  return 0;
}

// Next code point of UTF-8 text; malformed bytes count as one unknown
// character each.
uint32_t NextCodePoint(const unsigned char*& p) {
  // The caller must not stand on the terminating zero, because the first byte is consumed unseen;
  // QueueText checks for it. Taking at least one byte per call also guarantees that its loop ends.
  const unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int extra = 0;
  uint32_t code = 0;
  // The lead byte tells how many bytes follow and holds the top bits. For C3 A9 it leaves 3, and
  // the loop makes (3 << 6) | 0x29 = 0xE9.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07u;
  } else {
    // A continuation byte without a lead, or a lead of F8 and above, is skipped alone.
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    // Tested before the byte is consumed. The terminating zero fails the test, so a sequence cut
    // short never reads past the text, and a byte that does not belong stays as the start of the
    // next character: E2 41 gives 0xFFFD, then 'A'.
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (*p++ & 0x3Fu);
  }
  return code;
}

// ---------------------------------------------------------------- driver

char g_desktopMarker = 0;

// The marker's address serves as the handle: it is never null and cannot equal the address of an
// SDL window. Its content is not used.
WindowHandle DesktopHandle() {
  return reinterpret_cast<WindowHandle>(&g_desktopMarker);
}

// Apart from the desktop's, a handle is the SDL_Window pointer itself, cast. Null and the desktop
// both give null, which is how the driver's methods turn them away before calling SDL.
SDL_Window* SdlWindowOf(WindowHandle window) {
  if (!window || window == DesktopHandle()) return nullptr;
  return reinterpret_cast<SDL_Window*>(window);
}

int32_t BitsPerPixelOf(Uint32 format) {
  // Whole bytes are counted where there are any, so a 15-bit format stored in 2 bytes gives 16.
  // Formats that pack several pixels into a byte have 0 bytes per pixel and give their bit count
  // instead.
  const int bytes = SDL_BYTESPERPIXEL(format);
  return bytes > 0 ? bytes * 8 : static_cast<int32_t>(SDL_BITSPERPIXEL(format));
}

SDisplayMode ModeOf(const SDL_DisplayMode& sdl) {
  return {sdl.w, sdl.h, BitsPerPixelOf(sdl.format), sdl.refresh_rate};
}

// All four values must be equal; the same size at 59 Hz does not match a mode listed at 60 Hz.
bool SameMode(const SDisplayMode& a, const SDisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
         a.refreshRate == b.refreshRate;
}

// Must run before SDL's video part starts, as SDL decides about signal handlers when its event
// part comes up with it. Both places that start it, Initialise and DesktopRect, call this first.
void SetHints() {
  // Signals are the program's own (CatchCloseSignals), and a window handed
  // over by the desktop session is drawn with OpenGL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
}

// Holds at most one window of its own in m_window, with its shape and the chosen mode. Methods
// that take a handle act on that handle, and the kept state changes only when it is m_window.
// Events pass from SDL through NextEvent to PollEvent, with one slot for an event WaitEvent took
// early and a small queue for typed characters.
class CSdlVideo final : public IDisplay, public IWindowSystem {
 public:
  // ------------------------------------------------------------ display
  bool GetMode(int32_t index, SDisplayMode& mode) override {
    SDL_DisplayMode sdl;
    // An index past the last mode makes SDL fail, so a caller can count up from 0 until this
    // returns false. The mode is written only on success.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || index < 0 || SDL_GetDisplayMode(0, index, &sdl) != 0) return false;
    mode = ModeOf(sdl);
    return true;
  }

  bool TestMode(const SDisplayMode& mode) override {
    SDL_DisplayMode sdl;
    return FindListed(mode, sdl);
  }

  bool SwitchToMode(const SDisplayMode& mode) override {
    SDL_DisplayMode sdl;
    if (!FindListed(mode, sdl)) return false;
    // Only a full-screen window has to change now. When SDL refuses, the return comes before the
    // mode is stored, so the previous choice stays in force.
    if (m_window && m_shape == EWindowShape::Fullscreen && SDL_SetWindowDisplayMode(m_window, &sdl) != 0)
      return false;
    m_mode = sdl;
    m_haveMode = true;
    return true;
  }

  void RestoreDesktopMode() override {
    // With the flag cleared, CreateWindow and SetShape no longer ask for m_mode; leaving full
    // screen below gives the display back its desktop mode.
    m_haveMode = false;
    if (m_window && m_shape == EWindowShape::Fullscreen) SDL_SetWindowFullscreen(m_window, 0);
  }

  bool GetGammaRamp(WindowHandle window, SGammaRamp& ramp) override {
    SDL_Window* sdl = SdlWindowOf(window);
    return sdl && SDL_GetWindowGammaRamp(sdl, ramp.red, ramp.green, ramp.blue) == 0;
  }

  bool SetGammaRamp(WindowHandle window, const SGammaRamp& ramp) override {
    SDL_Window* sdl = SdlWindowOf(window);
    return sdl && SDL_SetWindowGammaRamp(sdl, ramp.red, ramp.green, ramp.blue) == 0;
  }

  // ------------------------------------------------------------ windows
  bool Initialise() override {
    // SDL counts the starts of a subsystem. Starting once only, however often this is called, lets
    // the single quit in Shutdown balance it.
    if (m_started) return true;
    SetHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    m_started = true;
    // Applies what ShowCursor was told before the start, when it could only remember the wish.
    SDL_ShowCursor(m_cursorVisible ? SDL_ENABLE : SDL_DISABLE);
    return true;
  }

  void Shutdown() override {
    if (!m_started) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_started = false;
    m_haveMode = false;
    // Characters and the waited event belong to the session that ended; left in place, they would
    // be reported after the next Initialise.
    m_queued = 0;
    m_next = 0;
    m_haveWaited = false;
    // The X connection closes with the video part. Forgetting it makes GetDesktopState watch the
    // next one, even if that happens to get the same address.
    m_watchedDisplay = nullptr;
  }

  WindowHandle GetDesktopWindow() override { return DesktopHandle(); }

  bool GetWindowRect(WindowHandle window, SWindowRect& rect) override {
    // The desktop has to be picked out first, because SdlWindowOf gives null for it and the call
    // would fail.
    if (window == DesktopHandle()) return DesktopRect(rect);
    SDL_Window* sdl = SdlWindowOf(window);
    if (!sdl) return false;
    SDL_GetWindowPosition(sdl, &rect.x, &rect.y);
    SDL_GetWindowSize(sdl, &rect.width, &rect.height);
    return true;
  }

  WindowHandle CreateWindow(const SWindowDesc& desc) override {
    // One window at a time: a second one is refused until DestroyWindow has cleared m_window.
    if (!m_started || m_window) return nullptr;
    // The OpenGL attributes must be set before the window exists, since on X11 the window's visual
    // is chosen from them at creation.
    SetPixelFormat(desc.pixelFormat);
    SDL_Window* window = nullptr;
    switch (desc.shape) {
      case EWindowShape::Desktop:
        window = CreateDesktopWindow(desc);
        break;
      case EWindowShape::Fullscreen:
        window = SDL_CreateWindow(
            desc.title ? desc.title : "", 0, 0, desc.rect.width, desc.rect.height,
            TaskbarFlags(desc) | SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN);
        // The mode is set while the window is still hidden, so it first appears in the right one.
        // If SDL refuses the mode, the window is destroyed and the caller gets null instead of a
        // window in some other mode.
        if (window && m_haveMode && SDL_SetWindowDisplayMode(window, &m_mode) != 0) {
          SDL_DestroyWindow(window);
          window = nullptr;
        }
        break;
      case EWindowShape::Windowed:
        window =
            SDL_CreateWindow(desc.title ? desc.title : "", desc.rect.x, desc.rect.y, desc.rect.width,
                             desc.rect.height, TaskbarFlags(desc) | SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        break;
    }
    if (!window) return nullptr;
    m_window = window;
    // Stored before the screen saver rule is applied, which reads it.
    m_shape = desc.shape;
    ApplyScreenSaverRule();
    return reinterpret_cast<WindowHandle>(window);
  }

  void DestroyWindow(WindowHandle window) override {
    SDL_Window* sdl = SdlWindowOf(window);
    if (!sdl) return;
    // A window that was handed over stays; SDL only lets go of it.
    SDL_DestroyWindow(sdl);
    // Frees the place for another CreateWindow. m_foreign must go too, or SetShape would refuse to
    // move and size a later desktop window of the program's own.
    if (sdl == m_window) {
      m_window = nullptr;
      m_foreign = false;
    }
  }

  void SetTopmost(WindowHandle window, bool topmost) override {
    if (SDL_Window* sdl = SdlWindowOf(window)) SDL_SetWindowAlwaysOnTop(sdl, topmost ? SDL_TRUE : SDL_FALSE);
  }

  void ShowWindow(WindowHandle window) override {
    if (SDL_Window* sdl = SdlWindowOf(window)) SDL_ShowWindow(sdl);
  }

  void RaiseWindow(WindowHandle window) override {
    if (SDL_Window* sdl = SdlWindowOf(window)) SDL_RaiseWindow(sdl);
  }

  void FocusWindow(WindowHandle window) override {
    if (SDL_Window* sdl = SdlWindowOf(window)) SDL_SetWindowInputFocus(sdl);
  }

  void MinimiseWindow(WindowHandle window) override {
    if (SDL_Window* sdl = SdlWindowOf(window)) SDL_MinimizeWindow(sdl);
  }

  bool SetShape(WindowHandle window, EWindowShape shape, const SWindowRect& rect) override {
    SDL_Window* sdl = SdlWindowOf(window);
    if (!sdl) return false;
    bool done = true;
    switch (shape) {
      case EWindowShape::Fullscreen:
        // The mode goes first, so that the switch to full screen below already uses it.
        if (m_haveMode) done = SDL_SetWindowDisplayMode(sdl, &m_mode) == 0;
        SDL_SetWindowSize(sdl, rect.width, rect.height);
        // The switch stands left of && so that it is tried even when the mode was refused; the
        // result still reports that failure.
        done = SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0 && done;
        break;
      case EWindowShape::Windowed:
        // Full screen is left first, so that the size and position that follow apply to an
        // ordinary window. Only the result of leaving is reported.
        done = SDL_SetWindowFullscreen(sdl, 0) == 0;
        SDL_SetWindowSize(sdl, rect.width, rect.height);
        SDL_SetWindowPosition(sdl, rect.x, rect.y);
        break;
      case EWindowShape::Desktop:
        // The desktop type is given at creation; a handed-over window keeps
        // the size its owner gave it.
        if (!m_foreign) {
          SDL_SetWindowPosition(sdl, rect.x, rect.y);
          SDL_SetWindowSize(sdl, rect.width, rect.height);
        }
        break;
    }
    // The shape is recorded even when a step failed, and the screen saver rule follows the shape
    // asked for.
    if (sdl == m_window) {
      m_shape = shape;
      ApplyScreenSaverRule();
    }
    return done;
  }

  void ShowCursor(bool visible) override {
    // Remembered in any case, so a call before Initialise takes effect when the video part starts.
    m_cursorVisible = visible;
    if (m_started) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  ContextHandle CreateContext(WindowHandle window) override {
    SDL_Window* sdl = SdlWindowOf(window);
    if (!sdl) return nullptr;
    return static_cast<ContextHandle>(SDL_GL_CreateContext(sdl));
  }

  bool MakeCurrent(WindowHandle window, ContextHandle context) override {
    // No context means releasing the current one, and the window is not looked at, so it may be
    // null or already gone.
    if (!context) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    SDL_Window* sdl = SdlWindowOf(window);
    return sdl && SDL_GL_MakeCurrent(sdl, context) == 0;
  }

  void DeleteContext(ContextHandle context) override {
    if (context) SDL_GL_DeleteContext(context);
  }

  bool SetSwapInterval(int32_t interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }

  void SwapBuffers(WindowHandle window) override {
    if (SDL_Window* sdl = SdlWindowOf(window)) SDL_GL_SwapWindow(sdl);
  }

  bool PollEvent(SWindowEvent& event) override {
    // Characters left from an earlier text come before newer events, which keeps typing in order.
    // It also means the queue is empty whenever QueueText is reached below.
    if (TakeQueued(event)) return true;
    if (!m_started) return false;
    SDL_Event sdl;
    while (NextEvent(sdl)) {
      switch (sdl.type) {
        case SDL_QUIT:
          event = {SWindowEvent::Close_, 0};
          return true;
        case SDL_WINDOWEVENT:
          if (sdl.window.event == SDL_WINDOWEVENT_CLOSE) {
            event = {SWindowEvent::Close_, 0};
            return true;
          }
          break;
        case SDL_KEYDOWN:
          // A key without a code does not end the loop; the next event is looked at instead.
          if (const uint32_t code = VirtualKeyOf(sdl.key.keysym)) {
            event = {SWindowEvent::KeyDown_, code};
            return true;
          }
          break;
        case SDL_TEXTINPUT:
          // One SDL event can carry several characters. For "ab" this call returns 'a', and the
          // next PollEvent returns 'b' before it asks SDL for more.
          QueueText(sdl.text.text);
          if (TakeQueued(event)) return true;
          break;
        case SDL_SYSWMEVENT:
          // The message is only read as an X event after its subsystem is confirmed, and only once
          // a desktop is being watched. Other system events are dropped.
          if (m_watchedDisplay && sdl.syswm.msg && sdl.syswm.msg->subsystem == SDL_SYSWM_X11 &&
              x11::IsDesktopEvent(m_watchedDisplay, &sdl.syswm.msg->msg.x11.event)) {
            event = {SWindowEvent::DesktopChanged_, 0};
            return true;
          }
          break;
        default:
          break;
      }
    }
    return false;
  }

  bool GetDesktopState(WindowHandle window, bool withWindows, SDesktopState& state) override {
    // Cleared before the first return, so a failed call does not leave an older state looking
    // known.
    state.known = false;
    SDL_Window* sdl = SdlWindowOf(window);
    if (!sdl) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    void* display = info.info.x11.display;
    // From the first look on, the desktop's changes come as events; SDL
    // hands the X events it does not handle itself as window-system events.
    if (m_watchedDisplay != display && x11::WatchDesktop(display)) {
      // Recorded only when watching succeeded, so a failed attempt is repeated on the next call,
      // while a connection already watched is not set up again.
      m_watchedDisplay = display;
      // SDL does not deliver window-system events by default; without this PollEvent would not see
      // the desktop's changes.
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    return x11::ReadDesktopState(display, static_cast<uint32_t>(info.info.x11.window), withWindows, state);
  }

  // True means something is there to look at, not that PollEvent will report it, since it may be
  // an event PollEvent drops. A timeout below 0 becomes 0, because SDL would take -1 as waiting
  // without end.
  bool WaitEvent(int32_t timeoutMs) override {
    // There is only one slot for a waited event. Returning here keeps a second wait from
    // overwriting an event that has not been polled yet.
    if (m_haveWaited || m_next < m_queued) return true;
    if (!m_started) return false;
    // SDL sleeps on the X connection for its windows' events; the event it
    // takes is kept for the next PollEvent.
    if (SDL_WaitEventTimeout(&m_waited, timeoutMs > 0 ? timeoutMs : 0) != 1) return false;
    m_haveWaited = true;
    return true;
  }

 private:
  // SDL's text buffer has this many bytes with its terminating zero, and each character takes at
  // least one, so one text event always fits the empty queue.
  static constexpr int kQueueCapacity = SDL_TEXTINPUTEVENT_TEXT_SIZE;

  // The event WaitEvent took first, then SDL's queue.
  bool NextEvent(SDL_Event& sdl) {
    // The kept event is older than the ones still in SDL's queue, so it has to go out first.
    if (m_haveWaited) {
      m_haveWaited = false;
      sdl = m_waited;
      return true;
    }
    return SDL_PollEvent(&sdl) == 1;
  }

  bool FindListed(const SDisplayMode& mode, SDL_DisplayMode& found) const {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    // On an error SDL returns a negative count; the loop then does not run and the mode counts as
    // not listed.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode sdl;
      if (SDL_GetDisplayMode(0, i, &sdl) == 0 && SameMode(ModeOf(sdl), mode)) {
        found = sdl;
        return true;
      }
    }
    return false;
  }

  static Uint32 TaskbarFlags(const SWindowDesc& desc) {
    return desc.showInTaskbar ? 0u : static_cast<Uint32>(SDL_WINDOW_SKIP_TASKBAR);
  }

  static void SetPixelFormat(const SPixelFormat& format) {
    // 16 bits or fewer ask for 5, 6 and 5 bits of red, green and blue, 16 in all; anything deeper
    // asks for 8 each. SDL takes these sizes as minimums.
    const bool sixteen = format.colourBits <= 16;
    // Attributes are global to SDL, so the reset keeps settings from an earlier window out of this
    // one.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, sixteen ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, sixteen ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, sixteen ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
    // The compatibility profile keeps OpenGL's older fixed-function calls available.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  }

  // The desktop covers every monitor; a window handed over by the desktop
  // session stands for it when there is one.
  bool DesktopRect(SWindowRect& rect) {
    // When the handed-over window cannot be measured, the monitors are used instead.
    if (const uint32_t handed = x11::HandedOverWindow()) {
      if (x11::GetWindowGeometry(handed, rect.x, rect.y, rect.width, rect.height)) return true;
    }
    // The monitors can be asked before the video part runs.
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // The video part is started for this question only and stopped again before the result is
    // returned, so m_started stays as it was.
    if (!started) {
      SetHints();
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    bool any = false;
    SDL_Rect all{0, 0, 0, 0};
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
      // The first monitor is taken as it is and the others widen it. With 1920x1080 at 0,0 and
      // 1280x1024 at 1920,0 the result is 3200x1080 at 0,0. A monitor SDL cannot measure is passed
      // over.
      if (!any)
        all = bounds;
      else
        SDL_UnionRect(&all, &bounds, &all);
      any = true;
    }
    if (!started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!any) return false;
    rect = {all.x, all.y, all.w, all.h};
    return true;
  }

  SDL_Window* CreateDesktopWindow(const SWindowDesc& desc) {
    if (const char* handedText = SDL_getenv("XSCREENSAVER_WINDOW"); handedText && *handedText) {
      const uint32_t handed = x11::ParseWindowId(handedText);
      // Text that parses to 0 counts as no window handed over, and a window of the program's own
      // is made below.
      if (handed) {
        // A window that no longer exists cannot be drawn into; asking SDL
        // for it would end the process on the X error.
        SWindowRect ignored{};
        if (!x11::GetWindowGeometry(handed, ignored.x, ignored.y, ignored.width, ignored.height))
          return nullptr;
        SDL_Window* window =
            SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(handed)));
        // SetShape reads this flag and leaves the position and size of such a window alone.
        if (window) m_foreign = true;
        return window;
      }
    }
    SDL_Window* window = SDL_CreateWindow(
        desc.title ? desc.title : "", desc.rect.x, desc.rect.y, desc.rect.width, desc.rect.height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
    if (!window) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Done while the window is still hidden, because window managers look at the type when a
    // window is first shown. Away from X11 it stays a borderless window.
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
      x11::MarkAsDesktopWindow(info.info.x11.display, static_cast<uint32_t>(info.info.x11.window));
    return window;
  }

  // SDL keeps the screen saver and the monitor's power-off away while its
  // video part runs. The wallpaper is never the window the user works in,
  // so it lets them start; the other shapes keep them away.
  void ApplyScreenSaverRule() const {
    // Called after creation and after each change of shape of m_window, so the setting follows
    // m_shape in both directions.
    if (m_shape == EWindowShape::Desktop)
      SDL_EnableScreenSaver();
    else
      SDL_DisableScreenSaver();
  }

  void QueueText(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && m_queued < kQueueCapacity) {
      // Moves p past the character. U+00E9 is kept as 0xE9, while the euro sign (U+20AC) and the
      // 0xFFFD of malformed bytes become '?'.
      const uint32_t code = NextCodePoint(p);
      // Characters beyond the 8-bit range cannot be told in one byte; they
      // come as '?', as in a window of an 8-bit code page.
      m_queue[m_queued++] = {SWindowEvent::Character_, code <= 0xFF ? code : static_cast<uint32_t>('?')};
    }
  }

  bool TakeQueued(SWindowEvent& event) {
    if (m_next >= m_queued) {
      // Going back to the start once the queue is drained gives the next text the whole array, so
      // the indexes never have to wrap round.
      m_next = m_queued = 0;
      return false;
    }
    event = m_queue[m_next++];
    return true;
  }

  bool m_started = false;
  bool m_cursorVisible = true;
  SDL_Window* m_window = nullptr;
  EWindowShape m_shape = EWindowShape::Windowed;
  bool m_foreign = false;
  bool m_haveMode = false;
  SDL_DisplayMode m_mode{};
  SWindowEvent m_queue[kQueueCapacity]{};
  int m_queued = 0;
  int m_next = 0;
  SDL_Event m_waited{};
  bool m_haveWaited = false;
  void* m_watchedDisplay = nullptr;  // the X connection whose desktop is watched
};

CSdlVideo& SdlVideo() {
  // Built on first use and shared by both interfaces, so the display methods and the window
  // methods work on the same mode and window.
  static CSdlVideo video;
  return video;
}

const SVideoDriver& SdlDriver() {
  static const SVideoDriver driver{"sdl", &SdlVideo(), &SdlVideo()};
  return driver;
}

const SVideoDriver* g_installed = nullptr;

}  // namespace

// Only the pointer is kept, so the driver must live as long as it is installed. Null brings back
// the SDL driver.
void InstallVideoDriver(const SVideoDriver* driver) {
  g_installed = driver;
}

const SVideoDriver& ActiveVideoDriver() {
  // Looked up on every call, so an installed driver counts from the next call on; a reference
  // fetched earlier still leads to the previous driver.
  return g_installed ? *g_installed : SdlDriver();
}

IDisplay& ActiveDisplay() {
  // An installed driver must have both its display and its windows set, as the pointers are
  // followed without a test.
  return *ActiveVideoDriver().display;
}

IWindowSystem& ActiveWindowSystem() {
  return *ActiveVideoDriver().windows;
}

}  // namespace os

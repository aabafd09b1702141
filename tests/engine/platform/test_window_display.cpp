// The window on the real video driver (SDL on the X server named by
// DISPLAY, Xvfb with Mesa in the test command): the windowed and the desktop
// shapes open with a current context, draw, swap and close; the desktop
// window carries the desktop properties; a window handed over in
// XSCREENSAVER_WINDOW is drawn into; events arrive as the window expects.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/console/ConfigManager.h"
#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/platform/OpenGLWindow.h"
#include "engine/render/OpenGLSubsystem.h"
#include "engine/resources/FileManager.h"
#include "os/x11/X11Desktop.h"
#include "tests/engine/platform/X11TestSupport.h"
#include "tests/os/OsTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

// The whole text has to be a number that fits in 32 bits: 4294967295 is the largest accepted, and
// one more gives 0 rather than wrapping. Trailing characters, even a space, also give 0, the id
// that names no window.
TEST(HandedOverWindowId, DecimalOrHexadecimal) {
  const struct {
    const char* text;
    uint32_t id;
  } cases[] = {
      {"12345", 12345},
      {"0x1a00007", 0x1a00007},
      {"0X1A00007", 0x1a00007},
      {"4294967295", 0xFFFFFFFFu},
      {"", 0},
      {"0x", 0},
      {"window", 0},
      {"12ab", 0},
      {"0x12g", 0},
      {"-5", 0},
      {"42 ", 0},
      {"4294967296", 0},
      {"0x100000000", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(os::x11::ParseWindowId(c.text), c.id) << c.text;
  // getenv returns null for a variable that is not set.
  EXPECT_EQ(os::x11::ParseWindowId(nullptr), 0u);
}

// Starts the managers a window needs, in the order in which they depend on each other, and leaves
// opening the window to the test. A test changes the settings or the environment first, then calls
// Create.
class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
    // The last argument of 0 keeps a value the caller has already set. The variable selects Mesa's
    // software renderer and has to be in place before the GL library loads.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    messages.Initialise(dir.Str().c_str(), "Emberlyn");
    memory.Initialise(&messages);
    files.Initialise(&messages, &memory, dir.Str().c_str());
    config.Initialise(&messages, &memory, &files, dir.Str().c_str(), "Emberlyn");
    timer.Initialise();
    config.GetSettings().v_fullscreen = false;
    std::snprintf(config.GetSettings().v_resolutin, 256, "320x240");
  }

  void TearDown() override {
    // GoogleTest runs TearDown after a skipped SetUp and after a test that closed the window
    // itself, so these calls have to cope with objects never started and with a second
    // DestroyWindow. The window goes first because it holds pointers to the rest.
    window.DestroyWindow();
    config.Release();
    files.Shutdown();
    memory.Release();
    messages.Shutdown();
  }

  // A null parent gives the window or full-screen shape from the settings. The desktop window as
  // parent gives the desktop shape, or the window named in XSCREENSAVER_WINDOW if there is one.
  void Create(os::WindowHandle parent) {
    window.CreateWindow({&messages, &memory, nullptr, &timer}, &config, &keys, &gl, parent, "Emberlyn 1.00",
                        true, true);
  }

  // Searches every message kept since SetUp for a substring, so a match may come from an earlier
  // step of the same test.
  bool Logged(const char* text) const {
    for (int i = 0; i < messages.GetCount(); ++i)
      if (std::strstr(messages.GetText(i), text)) return true;
    return false;
  }

  // Clears to a colour and reads the middle pixel back before the swap.
  void ExpectDrawsAndSwaps(int width, int height) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(SDL_GL_GetCurrentContext(), nullptr);
    glViewport(0, 0, width, height);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Starts at zero so that a read which writes nothing fails the check for red. Green must be 0
    // to tell red from white.
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    window.SwapBuffers();
  }

  // Goes through the current context, so it gives null once the window is destroyed. Tests take
  // the X id beforehand.
  SDL_Window* CurrentSdlWindow() const { return SDL_GL_GetCurrentWindow(); }

  // Members are destroyed in reverse order: the window before the managers it points to, and the
  // directory last, after its users.
  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  CConfigManager config;
  CTimer timer;
  CKeyEventRecorder keys;
  COpenGLSubsystem gl;
  COpenGLWindow window;
};

TEST_F(RealWindow, WindowedShapeOpensDrawsAndCloses) {
  ostest::ScopedEnv noHandOver("XSCREENSAVER_WINDOW", nullptr);
  Create(nullptr);
  ASSERT_NE(window.GetWindow(), nullptr);
  EXPECT_EQ(CurrentSdlWindow(), reinterpret_cast<SDL_Window*>(window.GetWindow()));
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(CurrentSdlWindow(), &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_TRUE(Logged("...Vendor: "));  // the subsystem started on this context
  if (gl.HasSwapControl()) {
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
  }
  // A window of its own shape: neither the desktop type nor off the taskbar.
  const uint32_t id = x11test::XWindowOf(CurrentSdlWindow());
  ASSERT_NE(id, 0u);
  const std::vector<std::string> type = x11test::AtomNames(id, "_NET_WM_WINDOW_TYPE");
  EXPECT_EQ(std::count(type.begin(), type.end(), "_NET_WM_WINDOW_TYPE_DESKTOP"), 0);
  ExpectDrawsAndSwaps(320, 240);

  window.DestroyWindow();
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_FALSE(x11test::WindowExists(id));
}

TEST_F(RealWindow, FullScreenInTheDisplaysModeThenBackToAWindow) {
  ostest::ScopedEnv noHandOver("XSCREENSAVER_WINDOW", nullptr);
  int rootWidth = 0;
  int rootHeight = 0;
  ASSERT_TRUE(x11test::RootSize(rootWidth, rootHeight));
  // The X server's own mode, named by the smallest row that fits in it.
  std::snprintf(config.GetSettings().v_resolutin, 256, "640x480");
  config.GetSettings().v_fullscreen = true;
  Create(nullptr);
  // Eight bits per colour kept in four bytes count as 32 bits per pixel.
  EXPECT_TRUE(config.GetSettings().v_fullscreen);
  EXPECT_TRUE(Logged("......Bpp: 32"));
  EXPECT_NE(SDL_GetWindowFlags(CurrentSdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
  ExpectDrawsAndSwaps(640, 480);

  config.GetSettings().v_fullscreen = false;
  std::snprintf(config.GetSettings().v_resolutin, 256, "320x240");
  // Not idle means requested. FrameStep finds the command pending and reshapes the window from the
  // settings, which therefore have to be written before it runs.
  config.SetIdle("change_video_mode", false);
  window.FrameStep();
  EXPECT_EQ(SDL_GetWindowFlags(CurrentSdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(CurrentSdlWindow(), &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);  // the context stays
  window.DestroyWindow();
  // Either the switch in FrameStep or DestroyWindow may have logged this, since Logged looks at
  // all messages.
  EXPECT_TRUE(Logged("...Restoring video mode..."));
}

TEST_F(RealWindow, EventsArriveAsKeyMessagesAndCloseRequests) {
  ostest::ScopedEnv noHandOver("XSCREENSAVER_WINDOW", nullptr);
  Create(nullptr);
  // Empties the queue of events from opening the window, so that the checks below see only what
  // the test pushes. None of them may have asked for an exit.
  while (window.DispatchEvent()) {
  }
  ASSERT_TRUE(config.IsIdle("exit"));

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F10;
  key.key.keysym.scancode = SDL_SCANCODE_F10;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  while (window.DispatchEvent()) {
  }
  EXPECT_TRUE(keys.GetEvent().pending);
  // The flag is needed to read the code: 0x79 as a character would be the letter y, while here it
  // stands for the F10 key.
  EXPECT_FALSE(keys.GetEvent().isCharacter);
  EXPECT_EQ(keys.GetEvent().code, 0x79);

  // Typed text: a Latin-1 letter keeps its code, one beyond it becomes '?'.
  const struct {
    // C3 A9 decodes to 0xE9, which fits in one byte and is kept. D0 B6 decodes to 0x436, above
    // 0xFF, and so becomes '?'.
    const char* utf8;
    uint8_t code;
  } texts[] = {{"\xC3\xA9", 0xE9}, {"\xD0\xB6", '?'}, {"q", 'q'}};
  for (const auto& t : texts) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", t.utf8);
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    while (window.DispatchEvent()) {
    }
    EXPECT_TRUE(keys.GetEvent().isCharacter) << t.utf8;
    EXPECT_EQ(keys.GetEvent().code, t.code) << t.utf8;
  }

  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(CurrentSdlWindow());
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  while (window.DispatchEvent()) {
  }
  // The close request shows up as the exit command no longer being idle, the reverse of the check
  // made before the events.
  EXPECT_FALSE(config.IsIdle("exit"));
}

TEST_F(RealWindow, DesktopShapeIsTheDesktopWindowOverTheWholeScreen) {
  // A desktop parent also leads to a handed-over window, so an inherited id would replace the
  // desktop window examined here.
  ostest::ScopedEnv noHandOver("XSCREENSAVER_WINDOW", nullptr);
  Create(os::ActiveWindowSystem().GetDesktopWindow());
  int rootWidth = 0;
  int rootHeight = 0;
  ASSERT_TRUE(x11test::RootSize(rootWidth, rootHeight));
  EXPECT_EQ(window.GetCurrentIndex(), COpenGLWindow::kChildRow);
  EXPECT_EQ(window.GetCurrentResolution().width, rootWidth);
  EXPECT_EQ(window.GetCurrentResolution().height, rootHeight);

  const uint32_t id = x11test::XWindowOf(CurrentSdlWindow());
  ASSERT_NE(id, 0u);
  // Compares the whole list, so a second type listed as a fallback would fail too.
  EXPECT_EQ(x11test::AtomNames(id, "_NET_WM_WINDOW_TYPE"),
            std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
  uint32_t workspace = 0;
  ASSERT_TRUE(x11test::Cardinal(id, "_NET_WM_DESKTOP", workspace));
  // In the window manager hints this value means all workspaces.
  EXPECT_EQ(workspace, 0xFFFFFFFFu);
  const std::vector<std::string> state = x11test::AtomNames(id, "_NET_WM_STATE");
  for (const char* wanted : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_BELOW"})
    EXPECT_EQ(std::count(state.begin(), state.end(), wanted), 1) << wanted;
  EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), 0);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x11test::WindowSize(id, width, height));
  EXPECT_EQ(width, rootWidth);
  EXPECT_EQ(height, rootHeight);
  ExpectDrawsAndSwaps(width, height);

  window.DestroyWindow();
  // The desktop shape takes the screen's size as it is, so there is no mode to restore.
  EXPECT_FALSE(Logged("...Restoring video mode..."));
  EXPECT_FALSE(x11test::WindowExists(id));
}

// The parameter picks how the id is written: true for hexadecimal, false for decimal. The id
// 0x1a00007 would be passed as 0x1a00007 or as 27262983.
class HandedOverWindow : public RealWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(HandedOverWindow, IsDrawnIntoAndLeftStanding) {
  x11test::CTestWindow given(200, 150);
  ASSERT_NE(given.Id(), 0u);
  char text[32];
  std::snprintf(text, sizeof text, GetParam() ? "0x%x" : "%u", given.Id());
  ostest::ScopedEnv handOver("XSCREENSAVER_WINDOW", text);

  Create(os::ActiveWindowSystem().GetDesktopWindow());
  EXPECT_EQ(window.GetCurrentResolution().width, 200);
  EXPECT_EQ(window.GetCurrentResolution().height, 150);
  // The same id shows that SDL adopted the given window instead of creating one inside it or
  // beside it.
  EXPECT_EQ(x11test::XWindowOf(CurrentSdlWindow()), given.Id());
  // The window belongs to whoever handed it over: its type is not changed.
  EXPECT_TRUE(x11test::AtomNames(given.Id(), "_NET_WM_WINDOW_TYPE").empty());
  ExpectDrawsAndSwaps(200, 150);
  // Other monitors leave it the size its owner gives it.
  EXPECT_FALSE(window.FitDesktop({0, 0, 1280, 1024}));
  EXPECT_EQ(window.GetCurrentResolution().width, 200);
  EXPECT_EQ(window.GetCurrentResolution().height, 150);

  // Has to happen within the test: given is a local and would be gone by TearDown, and the check
  // below needs its window to have outlived ours.
  window.DestroyWindow();
  EXPECT_TRUE(x11test::WindowExists(given.Id()));
}

INSTANTIATE_TEST_SUITE_P(Forms, HandedOverWindow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Hexadecimal" : "Decimal";
                         });

TEST_F(RealWindow, HandedOverWindowThatIsGoneIsAFailedWindow) {
  // The window is destroyed but its connection stays open to the end, so no
  // other client of the X server (tests run side by side) is handed its id.
  x11test::CTestWindow given(64, 64);
  // Copied first because Destroy resets the id to 0.
  const uint32_t stale = given.Id();
  given.Destroy();
  ASSERT_FALSE(x11test::WindowExists(stale));
  char text[32];
  std::snprintf(text, sizeof text, "%u", stale);
  ostest::ScopedEnv handOver("XSCREENSAVER_WINDOW", text);
  try {
    Create(os::ActiveWindowSystem().GetDesktopWindow());
    FAIL() << "no fatal error";
  } catch (const SFatalErrorExceptionStruct& fatal) {
    EXPECT_STREQ(fatal.message, "Failed to create window");
  }
  // Creation stopped halfway, with video possibly already started. Cleaning up must still work
  // from that state and shut SDL's video down.
  EXPECT_NO_THROW(window.DestroyWindow());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace

// Creating and destroying the window on the fake video driver: the log lines
// in order, the fatal failures and what is undone after them, the wallpaper
// shape, the video-mode change, and the window's handling of its events.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "tests/engine/platform/WindowFixture.h"

namespace windowtest {
namespace {

// The test requires LinesAmong to give back exactly this list, so a missing or reordered step
// fails. The resolution, depth and frequency lines repeat the one mode offered there,
// 640x480x32@60, and must change together with it.
const std::vector<std::string> kCreationLines = {
    " ",
    "OpenGL window creation:",
    "...Registering the window class...",
    "...Changing video settings...",
    "......Resolution: 640x480",
    "......Bpp: 32",
    "......Frequency: 60",
    "...Creating a OpenGL device context...",
    "...Searching a suitable pixel format...",
    "...Setup the pixel format...",
    "...Creating a OpenGL rendering context...",
    "...Activating the OpenGL rendering context...",
    "Initialization of OpenGL subsystem...",
    " ",
};

// The video mode line has to stay last: the wallpaper test compares against this list without its
// final entry, because a wallpaper has no mode to restore.
const std::vector<std::string> kDestructionLines = {
    " ",
    "OpenGL window destroying:",
    "...Releasing rendering context...",
    "...Releasing device context...",
    "...Releasing window...",
    "...Unregistering class...",
    "...Restoring video mode...",
};

TEST_F(WindowTest, CreationAndDestructionLogTheirStepsInOrder) {
  video.modes = {{640, 480, 32, 60}};
  std::snprintf(Settings().v_resolutin, sizeof Settings().v_resolutin, "640x480");
  Settings().v_fullscreen = true;
  Create();
  EXPECT_EQ(LinesAmong(kCreationLines), kCreationLines);
  // The OpenGL subsystem starts on the current context, after activation.
  const std::vector<std::string> lines = Lines();
  // Both searches run on one stored copy, since iterators can only be compared within the same
  // vector. A line that is not found gives end(), which sorts after each entry; the list
  // comparison above has already shown that both lines are present.
  const auto activating =
      std::find(lines.begin(), lines.end(), "...Activating the OpenGL rendering context...");
  const auto glStart = std::find(lines.begin(), lines.end(), "Initialization of OpenGL subsystem...");
  EXPECT_LT(activating, glStart);

  // Taking the message count here lets Lines(before) return only what the destruction adds, so the
  // blank line and headings of the creation do not mix in.
  const int before = messages.GetCount();
  window.DestroyWindow();
  EXPECT_EQ(Lines(before), kDestructionLines);

  // The calls behind the lines, in order.
  const std::vector<std::string> expectedCalls = {
      "Initialise",
      "SwitchToMode 640x480x32@60",
      "CreateWindow Fullscreen 0,0 640x480 colour32 depth24 stencil8 double taskbar",
      "SetTopmost 1",
      "CreateContext",
      "MakeCurrent",
      "ShowWindow",
      "RaiseWindow",
      "FocusWindow",
      "GetGammaRamp",
      "SetGammaRamp",
      "SetSwapInterval 1",
      "SetGammaRamp",
      "ShowCursor 1",
      "MakeCurrent none",
      "DeleteContext",
      "DestroyWindow",
      "Shutdown",
      "RestoreDesktopMode",
  };
  // The whole call list is compared, so an extra call fails too. The ramp is read before it is
  // first set, because the second SetGammaRamp puts the old one back at the start of the teardown.
  // The context is released before it is deleted and deleted before its window goes, and the
  // desktop mode returns last, after Shutdown.
  EXPECT_EQ(video.calls, expectedCalls);
  EXPECT_FALSE(video.windowExists);
  EXPECT_TRUE(video.inDesktopMode);
}

TEST_F(WindowTest, DestroyingTwiceOrNeverCreatedIsHarmless) {
  // This object has not been through Create, so DestroyWindow has to cope with its initial state.
  COpenGLWindow never;
  never.DestroyWindow();
  Create();
  window.DestroyWindow();
  // Both counts are taken after the first destruction. The second one must add neither a log line
  // nor a video call, so it may not even log its heading.
  const int before = messages.GetCount();
  const size_t calls = video.calls.size();
  window.DestroyWindow();
  EXPECT_EQ(messages.GetCount(), before);
  EXPECT_EQ(video.calls.size(), calls);
}

// One failing creation step and what must be seen afterwards.
struct FatalCase {
  const char* label;
  // A pointer to a data member names the switch in the fake driver, so one test body can turn on a
  // different failure for each row.
  bool os::fake::CFakeVideo::*failure;
  const char* text;
  // True when the creation gets far enough to own a context. Only the activation failure does,
  // since the context already exists when MakeCurrent fails.
  bool contextMade;
};

// The rows follow the order of creation: Initialise, CreateWindow, CreateContext, MakeCurrent.
// Each row therefore leaves at least as much to undo as the one before it. The texts are compared
// word for word with the thrown message.
const FatalCase kFatalCases[] = {
    {"Registration", &os::fake::CFakeVideo::failInitialise, "Failed to register the window class", false},
    {"Window", &os::fake::CFakeVideo::failCreateWindow, "Failed to create window", false},
    {"Context", &os::fake::CFakeVideo::failCreateContext, "Failed to create a OpenGL rendering context",
     false},
    {"Activation", &os::fake::CFakeVideo::failMakeCurrent,
     "Failed to activation the OpenGL rendering context", true},
};

class CreationFailure : public WindowTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(CreationFailure, IsFatalAndDestroyUndoesWhatWasDone) {
  const FatalCase& c = GetParam();
  video.*c.failure = true;
  // A windowed start keeps the mode search out of the way, so the chosen switch is the reason for
  // the failure.
  Settings().v_fullscreen = false;
  try {
    // The third argument hides the cursor, which gives DestroyWindow one more thing to undo after
    // the failure.
    Create(nullptr, false, true);
    // FAIL returns from the test, so a creation that wrongly succeeds does not go on to the
    // teardown checks.
    FAIL() << "no fatal error";
  } catch (const SFatalErrorExceptionStruct& fatal) {
    EXPECT_STREQ(fatal.message, c.text);
  }
  // This shows that the cursor really was hidden; without it the later check for a visible cursor
  // could pass although nothing had been restored.
  EXPECT_TRUE(video.Called("ShowCursor 0"));
  EXPECT_NO_THROW(window.DestroyWindow());
  EXPECT_FALSE(video.windowExists);
  EXPECT_FALSE(video.contextCurrent);
  EXPECT_TRUE(video.cursorVisible);
  // Equality checks both directions: a context that was made must be deleted, and one that was not
  // made must not be.
  EXPECT_EQ(video.Called("DeleteContext"), c.contextMade);
  // The video part is stopped exactly when it was started.
  EXPECT_EQ(video.Called("Shutdown"), c.failure != &os::fake::CFakeVideo::failInitialise);
  // All four failures come before the point where the old ramp is read, so the teardown has no
  // ramp to write back.
  EXPECT_EQ(video.CountCalls("SetGammaRamp"), 0);
  // The teardown logs this line even though a windowed start switched no mode, so the line alone
  // does not prove a mode change.
  EXPECT_TRUE(Logged("...Restoring video mode..."));
}

// The label becomes part of the test name. GoogleTest needs such names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, CreationFailure, ::testing::ValuesIn(kFatalCases),
                         [](const ::testing::TestParamInfo<FatalCase>& param) { return param.param.label; });

TEST_F(WindowTest, WallpaperFillsTheDesktopAndLeavesModeAndRampAlone) {
  // A usable mode, full screen and full brightness are all offered on purpose: an ordinary window
  // would switch the mode and change the ramp, so the zero counts below mean that the wallpaper
  // shape held both back.
  video.modes = {{800, 600, 32, 60}};
  video.desktop = {0, 0, 3840, 1080};
  Settings().v_fullscreen = true;
  Settings().v_brightness = 1.0f;
  Create(video.GetDesktopWindow(), false, false);

  // The wallpaper uses its own row of the resolution table, and that row takes its size from the
  // desktop, here 3840x1080, instead of from v_resolutin.
  EXPECT_EQ(window.GetCurrentIndex(), COpenGLWindow::kChildRow);
  EXPECT_STREQ(window.GetCurrentResolution().name, "child_mode");
  EXPECT_EQ(window.GetCurrentResolution().width, 3840);
  EXPECT_EQ(window.GetCurrentResolution().height, 1080);
  EXPECT_TRUE(video.Called("CreateWindow Desktop 0,0 3840x1080 colour32 depth24 stencil8 double notaskbar"));
  EXPECT_FALSE(Logged("...Changing video settings..."));
  // Never above other windows, never brought forward, never focused.
  EXPECT_EQ(video.CountCalls("SetTopmost"), 0);
  EXPECT_EQ(video.CountCalls("RaiseWindow"), 0);
  EXPECT_EQ(video.CountCalls("FocusWindow"), 0);

  // The command only leaves a request; FrameStep carries it out. The desktop changes in between,
  // so the new shape must come from the size read during the frame, 1920x1080.
  ASSERT_EQ(config.ExecuteLine("change_video_mode").code, SExecuteResult::Done);
  video.desktop = {0, 0, 1920, 1080};
  window.FrameStep();
  EXPECT_TRUE(video.Called("SetShape Desktop 0,0 1920x1080"));
  EXPECT_EQ(window.GetCurrentResolution().width, 1920);
  // Coming back from a minimised state does not focus it either.
  window.Minimise();
  window.Refocus();
  EXPECT_EQ(video.CountCalls("RaiseWindow"), 0);
  EXPECT_EQ(video.CountCalls("FocusWindow"), 0);

  const int before = messages.GetCount();
  window.DestroyWindow();
  EXPECT_EQ(video.CountCalls("SwitchToMode"), 0);
  EXPECT_EQ(video.CountCalls("RestoreDesktopMode"), 0);
  EXPECT_EQ(video.CountCalls("SetGammaRamp"), 0);
  EXPECT_EQ(video.gammaSets, 0);
  // The settings must survive too: the wallpaper ignores brightness and full screen without
  // writing other values into the variables.
  EXPECT_FLOAT_EQ(Settings().v_brightness, 1.0f);
  EXPECT_TRUE(Settings().v_fullscreen);
  // The last line, about restoring the video mode, is dropped because no mode was switched.
  const std::vector<std::string> expected(kDestructionLines.begin(), kDestructionLines.end() - 1);
  EXPECT_EQ(Lines(before), expected);
}

// Monitors that change reshape the wallpaper's own window; a window handed
// over keeps the size its owner gives it, whatever the monitors are.
TEST_F(WindowTest, ChangedMonitorsReshapeTheWallpaperButNotAWindowHandedOver) {
  video.desktop = {0, 0, 1920, 1080};
  Create(video.GetDesktopWindow());
  // With no window handed over, the rectangle passed in decides: the width goes from 1920 to 3840
  // and the result is true because the window was reshaped.
  EXPECT_TRUE(window.FitDesktop({0, 0, 3840, 1080}));
  EXPECT_EQ(window.GetCurrentResolution().width, 3840);
  EXPECT_TRUE(video.Called("SetShape Desktop 0,0 3840x1080"));
  window.DestroyWindow();

  // While a window is handed over, the desktop's rectangle is the owner's.
  video.HandOverWindow(0x1a00007);
  video.desktop = {0, 0, 200, 150};
  // Clearing the calls removes the SetShape of the first half, so the later count of zero speaks
  // for the handed-over window alone.
  video.calls.clear();
  Create(video.GetDesktopWindow());
  // The argument is ignored here. The desktop rectangle is still 200x150, the size the window was
  // created with, so nothing changed and the result is false.
  EXPECT_FALSE(window.FitDesktop({0, 0, 3840, 1080}));
  EXPECT_EQ(window.GetCurrentResolution().width, 200);
  EXPECT_EQ(window.GetCurrentResolution().height, 150);
  EXPECT_EQ(video.CountCalls("SetShape"), 0);
  // The owner resizes its window: the next look takes the owner's size.
  video.desktop = {0, 0, 300, 200};
  // True now means that the owner's size was taken over, 300x200. The 1920x1080 passed in must not
  // appear, and the test sets it apart from the owner's size to show that.
  EXPECT_TRUE(window.FitDesktop({0, 0, 1920, 1080}));
  EXPECT_EQ(window.GetCurrentResolution().width, 300);
  EXPECT_EQ(window.GetCurrentResolution().height, 200);
}

TEST_F(WindowTest, VideoModeChangeReturnsToTheDesktopModeThenReshapes) {
  video.modes = {{1024, 768, 32, 60}};
  Settings().v_fullscreen = false;
  Create();
  // Row 4 is the 800x600 default, and 1024x768 is row 5, so the row number shows below that the
  // change took effect.
  EXPECT_EQ(window.GetCurrentIndex(), 4);
  // The creation calls are removed so that the list below holds the mode change alone.
  video.calls.clear();

  std::snprintf(Settings().v_resolutin, sizeof Settings().v_resolutin, "1024x768");
  Settings().v_fullscreen = true;
  ASSERT_EQ(config.ExecuteLine("change_video_mode").code, SExecuteResult::Done);
  window.FrameStep();

  // The request must be used up by the frame, or the next FrameStep would change the mode again.
  EXPECT_TRUE(config.IsIdle("change_video_mode"));
  EXPECT_EQ(window.GetCurrentIndex(), 5);
  const std::vector<std::string> expected = {
      "RestoreDesktopMode",
      "SwitchToMode 1024x768x32@60",
      "SetShape Fullscreen 0,0 1024x768",
      "SetTopmost 1",
      "ShowWindow",
      "RaiseWindow",
      "FocusWindow",
      "SetGammaRamp",
      "SetSwapInterval 1",
  };
  // The list has no CreateWindow, CreateContext or DeleteContext: the same window and context are
  // reshaped and kept. The desktop mode is restored first even though the window was not full
  // screen before.
  EXPECT_EQ(video.calls, expected);
  // The count is one after one FrameStep, so Create itself adds no error check.
  EXPECT_EQ(glDriver.errorChecks, 1);

  // No pending command: nothing but the error check.
  video.calls.clear();
  window.FrameStep();
  EXPECT_TRUE(video.calls.empty());
  EXPECT_EQ(glDriver.errorChecks, 2);
}

struct SwapCase {
  const char* windowSystemExtensions;
  bool vsync;
  const char* expectedCall;  // none: no swap interval is set
};

// In the last row vsync is on but the swap control extension is absent, so the interval must be
// left alone instead of being set to 0.
const SwapCase kSwapCases[] = {
    {"GLX_EXT_swap_control", true, "SetSwapInterval 1"},
    {"GLX_EXT_swap_control", false, "SetSwapInterval 0"},
    {"GLX_ARB_create_context", true, nullptr},
};

class SwapInterval : public WindowTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapInterval, FollowsVsyncWhenTheDriverHasSwapControl) {
  // The extension text and the variables have to be in place before Create, which sets the
  // interval as one of its last steps.
  glDriver.windowSystemExtensions = GetParam().windowSystemExtensions;
  Settings().v_vsync = GetParam().vsync;
  Settings().v_fullscreen = false;
  Create();
  if (GetParam().expectedCall) {
    EXPECT_EQ(video.CountCalls("SetSwapInterval"), 1);
    EXPECT_TRUE(video.Called(GetParam().expectedCall));
  } else {
    EXPECT_EQ(video.CountCalls("SetSwapInterval"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SwapInterval, ::testing::ValuesIn(kSwapCases));

TEST_F(WindowTest, HiddenCursorComesBackForMinimiseAndGoesAgainOnRefocus) {
  Settings().v_fullscreen = false;
  // The third argument asks for a hidden cursor.
  Create(nullptr, false, true);
  EXPECT_FALSE(video.cursorVisible);
  // Hidden before the video part starts, so it holds from the first frame.
  EXPECT_LT(std::find(video.calls.begin(), video.calls.end(), "ShowCursor 0"),
            std::find(video.calls.begin(), video.calls.end(), "Initialise"));
  window.Minimise();
  EXPECT_TRUE(video.cursorVisible);
  EXPECT_TRUE(video.Called("MinimiseWindow"));
  window.Refocus();
  EXPECT_FALSE(video.cursorVisible);
  // Refocus has hidden the cursor again, so this checks that the destruction shows it whatever the
  // minimising did before.
  window.DestroyWindow();
  EXPECT_TRUE(video.cursorVisible);
}

// ---------------------------------------------------------------- events

class WindowEvents : public WindowTest {
 protected:
  // The base set-up has to run first, because the settings and Create depend on it. The clock
  // counts milliseconds and the timer seconds, so 2500 becomes the 2.5 that the key test expects.
  void SetUp() override {
    WindowTest::SetUp();
    Settings().v_fullscreen = false;
    Create();
    clock.now = 2500;  // 2.5 s
    timer.Update(nullptr);
  }

  // Queues one event and handles it at once. A failed ASSERT leaves only this helper, so the
  // calling test still runs its own checks.
  void Dispatch(os::SWindowEvent::EType type, uint32_t code) {
    video.events.push_back({type, code});
    ASSERT_TRUE(window.DispatchEvent());
  }
};

TEST_F(WindowEvents, CloseRequestTriggersExit) {
  ASSERT_TRUE(config.IsIdle("exit"));
  EXPECT_FALSE(window.DispatchEvent());  // nothing waits
  Dispatch(os::SWindowEvent::Close_, 0);
  EXPECT_FALSE(config.IsIdle("exit"));
  EXPECT_FALSE(keys.GetEvent().pending);
}

TEST_F(WindowEvents, CloseSignalTriggersExit) {
  ASSERT_TRUE(config.IsIdle("exit"));
  // If the window did not catch the signal, its default action would end the whole test program.
  // The handler has run by the time raise returns, and the exit is triggered by the next
  // DispatchEvent.
  ASSERT_EQ(raise(SIGTERM), 0);  // caught while the window exists
  EXPECT_TRUE(window.DispatchEvent());
  EXPECT_FALSE(config.IsIdle("exit"));
  EXPECT_FALSE(window.DispatchEvent());  // reported once
}

TEST_F(WindowEvents, F10KeyDownIsRecordedWithTheTimersTime) {
  Dispatch(os::SWindowEvent::KeyDown_, 0x79);
  const SKeyEvent& event = keys.GetEvent();
  EXPECT_TRUE(event.pending);
  EXPECT_FALSE(event.isCharacter);
  EXPECT_EQ(event.code, 0x79);
  EXPECT_FLOAT_EQ(event.time, 2.5f);
  uint8_t code = 0;
  // Both outputs start with values opposite to the expected ones, so GetKeyEvent has to write them
  // for the checks to pass.
  bool isCharacter = true;
  EXPECT_TRUE(keys.GetKeyEvent(code, isCharacter));
  EXPECT_EQ(code, 0x79);
  EXPECT_FALSE(isCharacter);
  EXPECT_TRUE(config.IsIdle("exit"));

  // It lives for the frame that carries the same timer value, and ends after.
  keys.ExpireKeyEvent(timer.GetTime());
  EXPECT_TRUE(keys.GetEvent().pending);
  clock.now = 2516;
  timer.Update(nullptr);
  keys.ExpireKeyEvent(timer.GetTime());
  EXPECT_FALSE(keys.GetKeyEvent(code, isCharacter));

  // Also when the timer's value does not move (its float value moves in steps
  // longer than a frame after a long run), one frame carries the key.
  keys.RecordKeyEvent(timer.GetTime(), false, 0x79);
  keys.ExpireKeyEvent(timer.GetTime());
  EXPECT_TRUE(keys.GetKeyEvent(code, isCharacter));
  keys.ExpireKeyEvent(timer.GetTime());
  EXPECT_FALSE(keys.GetKeyEvent(code, isCharacter));
}

TEST_F(WindowEvents, CharactersFromSpaceOnAreRecordedAsCharacters) {
  Dispatch(os::SWindowEvent::Character_, 'a');
  EXPECT_TRUE(keys.GetEvent().pending);
  EXPECT_TRUE(keys.GetEvent().isCharacter);
  EXPECT_EQ(keys.GetEvent().code, 'a');

  // Control characters leave the recorded event as it was.
  Dispatch(os::SWindowEvent::Character_, 13);
  EXPECT_EQ(keys.GetEvent().code, 'a');

  // Codes keep their low byte.
  Dispatch(os::SWindowEvent::KeyDown_, 0x1A2);
  EXPECT_EQ(keys.GetEvent().code, 0xA2);
  EXPECT_FALSE(keys.GetEvent().isCharacter);
}

}  // namespace
}  // namespace windowtest

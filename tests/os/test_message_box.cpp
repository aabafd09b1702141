/*
 * Checks that a message box with no usable display becomes one line on standard error: title,
 * colon, blank, text. Each test unsets or spoils the display variables for its own duration and
 * compares the captured stream with the exact line.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "os/MessageBox.h"
#include "tests/os/OsTestSupport.h"

namespace {

using ostest::ScopedEnv;

std::string ShowAndCapture(const char* title, const char* text, os::EMessageBoxKind kind) {
  testing::internal::CaptureStderr();
  os::ShowMessageBox(title, text, kind);
  return testing::internal::GetCapturedStderr();
}

TEST(MessageBox, WithoutDisplayTheTextGoesToStandardError) {
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_EQ(ShowAndCapture("Fatal Error", "Failed to create the window", os::EMessageBoxKind::Error),
            "Fatal Error: Failed to create the window\n");
  // The percent sign has to come out as given, so the text must not be used as a printf format.
  EXPECT_EQ(ShowAndCapture("Note", "100% done", os::EMessageBoxKind::Information), "Note: 100% done\n");
  // Null title and text count as empty, which leaves the separator and the newline.
  EXPECT_EQ(ShowAndCapture(nullptr, nullptr, os::EMessageBoxKind::Warning), ": \n");
}

TEST(MessageBox, DisplayThatCannotBeOpenedFallsBackAndLeavesSdlDown) {
  ScopedEnv display("DISPLAY", ":64999");
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_EQ(ShowAndCapture("Fatal Error", "No screen", os::EMessageBoxKind::Error),
            "Fatal Error: No screen\n");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace

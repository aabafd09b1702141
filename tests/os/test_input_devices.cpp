// The X11 input devices against an X server of the test's own (Xvfb), which
// xdotool drives: keys held down anywhere on the desktop, the pointer's
// movement and its buttons, read while no window of the program exists; SDL
// standing in where there is no X display, and a driver chosen by name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "os/x11/X11Input.h"
#include "tests/os/OsTestSupport.h"
#include "tests/support/PrivateXServer.h"

namespace {

bool Xdotool(const std::string& display, const std::string& arguments) {
  const std::string command = "DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

class X11Input : public ::testing::TestWithParam<bool> {};

// The server hands the devices' events out a moment after xdotool's request:
// reads are repeated for up to a second until the state is the one wanted.
bool ReadKeysUntil(os::IInputDevices& devices, uint8_t scanCode, bool down, uint8_t keys[256]) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::memset(keys, 0, 256);
    if (!devices.ReadKeyboard(keys)) return false;
    if ((keys[scanCode] != 0) == down) return true;
    usleep(5000);
  }
  return false;
}

// The movement summed over the reads until the right button is as wanted.
bool ReadMouseUntil(os::IInputDevices& devices, bool rightDown, os::SMouseState& sum) {
  sum = {};
  for (int attempt = 0; attempt < 200; ++attempt) {
    os::SMouseState mouse{};
    if (!devices.ReadMouse(mouse)) return false;
    sum.x += mouse.x;
    sum.y += mouse.y;
    std::memcpy(sum.buttons, mouse.buttons, sizeof sum.buttons);
    if ((mouse.buttons[1] != 0) == rightDown) return true;
    usleep(5000);
  }
  return false;
}

TEST_P(X11Input, ReadsHeldKeysPointerMovementAndButtons) {
  if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "needs Xvfb and xdotool";
  CPrivateServer server;
  ASSERT_FALSE(server.Display().empty());
  ostest::ScopedEnv display("DISPLAY", server.Display().c_str());

  os::IInputDevices& devices = GetParam() ? os::x11::InputDevices() : os::x11::PolledInputDevices();
  ASSERT_TRUE(devices.Open());
  EXPECT_STREQ(devices.GetName(), "X11");

  struct Case {
    const char* key;  // xdotool's name of the key
    uint8_t scanCode;
  };
  const Case cases[] = {{"Escape", 0x01}, {"Return", 0x1C}, {"a", 0x1E},
                        {"Up", 0xC8},     {"KP_Add", 0x4E}, {"F10", 0x44}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(Xdotool(server.Display(), std::string("keydown ") + c.key));
    uint8_t keys[256] = {};
    ASSERT_TRUE(ReadKeysUntil(devices, c.scanCode, true, keys));
    int down = 0;
    for (uint8_t k : keys) down += k ? 1 : 0;
    EXPECT_EQ(down, 1) << (down > 1 ? "more keys down" : "");
    for (int i = 0; i < 256; ++i)
      if (keys[i] && i != c.scanCode) ADD_FAILURE() << "also down: " << i;
    ASSERT_TRUE(Xdotool(server.Display(), std::string("keyup ") + c.key));
    EXPECT_TRUE(ReadKeysUntil(devices, c.scanCode, false, keys));
  }

  os::SMouseState mouse{};
  ASSERT_TRUE(Xdotool(server.Display(), "mousemove 100 100"));
  ASSERT_TRUE(devices.ReadMouse(mouse));  // the movement counts from here
  ASSERT_TRUE(Xdotool(server.Display(), "mousemove_relative -- 30 -10 mousedown 3"));
  ASSERT_TRUE(ReadMouseUntil(devices, true, mouse));
  EXPECT_EQ(mouse.x, 30);
  EXPECT_EQ(mouse.y, -10);
  EXPECT_EQ(mouse.buttons[0], 0);
  EXPECT_EQ(mouse.buttons[1], 0x80);  // X button 3 is the right button, MOUSE2
  ASSERT_TRUE(Xdotool(server.Display(), "mouseup 3"));
  ASSERT_TRUE(ReadMouseUntil(devices, false, mouse));
  EXPECT_EQ(mouse.x, 0);
  devices.Close();
}

INSTANTIATE_TEST_SUITE_P(RawEventsAndPolling, X11Input, ::testing::Bool());

TEST(PlatformInput, WithoutAnXDisplaySdlStandsIn) {
  ostest::ScopedEnv display("DISPLAY", nullptr);
  os::IInputDevices& devices = os::ActiveInputDevices();
  ASSERT_TRUE(devices.Open());
  EXPECT_STREQ(devices.GetName(), "SDL");
  uint8_t keys[256] = {};
  os::SMouseState mouse{};
  EXPECT_TRUE(devices.ReadKeyboard(keys));
  EXPECT_TRUE(devices.ReadMouse(mouse));
  devices.Close();
  EXPECT_STREQ(devices.GetName(), "none");
}

// The choice is made again at every Open; a driver chosen by name has no
// stand-in when it cannot run.
TEST(PlatformInput, DriversAreChosenByNameAtOpen) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs an X display";
  const std::string shown = display;
  struct Case {
    const char* select;
    bool known;
    const char* display;
    const char* opened;  // none when Open fails
  };
  const Case cases[] = {
      {nullptr, true, shown.c_str(), "X11"},            // the first entry that runs
      {"sdl", true, shown.c_str(), "SDL"},              // chosen over X11
      {"no-such-driver", false, shown.c_str(), "SDL"},  // the choice kept
      {"x11", true, nullptr, nullptr},                  // chosen, and cannot run
      {"", true, nullptr, "SDL"},                       // back to the list, which falls back
  };
  os::IInputDevices& devices = os::ActiveInputDevices();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select ? c.select : "(none)");
    ostest::ScopedEnv env("DISPLAY", c.display);
    EXPECT_EQ(os::SelectInputDriver(c.select), c.known);
    EXPECT_EQ(devices.Open(), c.opened != nullptr);
    EXPECT_STREQ(devices.GetName(), c.opened ? c.opened : "none");
    devices.Close();
  }
  os::SelectInputDriver(nullptr);
}

}  // namespace

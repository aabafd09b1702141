// The input manager on fake devices: the key-name table, the state of keys
// and buttons, the mouse's movement with and without smoothing, a lost
// device, and the X11 translation of key names to scan codes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/platform/InputManager.h"
#include "os/fake/FakeInput.h"
#include "os/sdl/SdlInput.h"
#include "os/x11/X11Input.h"
#include "tests/engine/platform/WindowFixture.h"

namespace {

using windowtest::WindowTest;

TEST(KeyNames, TableRowsAndLookUp) {
  std::set<std::string> names;
  for (const SKeyName& row : g_keyNames) names.insert(row.name);
  EXPECT_EQ(names.size(), static_cast<size_t>(kKeyNameCount));  // no name twice
  EXPECT_STREQ(g_keyNames[0].name, "MOUSE1");
  EXPECT_STREQ(g_keyNames[kKeyNameCount - 1].name, "'");

  struct Case {
    const char* name;
    int index;
  };
  const Case cases[] = {
      {"MOUSE1", 256},   {"mouse8", 263},
      {"escape", 1},     {"Escape", 1},
      {"ESCAPE", 1},     {"0", 11},
      {"1", 2},          {"ENTER", 28},
      {"RALT", 184},     {"PRINTSCRN", 183},
      {"NP_DELETE", 83}, {"NP_PLUS", 78},
      {"~", 41},         {";", 39},
      {"'", 40},         {"A", 0x1E},
      {"z", 0x2C},       {"F10", 0x44},
      {"F11", 0x57},     {"\\", 0x2B},
      {"NUMPAD7", 0x47}, {"NP_DIVIDE", 0xB5},
      {"UPARROW", 0xC8}, {"CAPS_LOCK", 0x3A},
      {"LWIN", -1},      {"", -1},
      {"MOUSE9", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GetKeyIndex(c.name), c.index) << c.name;
  EXPECT_EQ(GetKeyIndex(nullptr), -1);
}

TEST(KeyNames, EveryKeyOfTheTableHasAnX11KeyNameAndAnSdlScancode) {
  int count = 0;
  const os::x11::SKeyNameCode* rows = os::x11::KeyNameCodes(count);
  std::set<int> reached;
  for (int i = 0; i < count; ++i) reached.insert(rows[i].scanCode);
  std::set<int> reachedBySdl;
  for (int code = 0; code < 512; ++code) reachedBySdl.insert(os::sdl::ScanCodeOfSdlScancode(code));
  for (const SKeyName& key : g_keyNames)
    if (key.index < kMouseStateIndex) {
      EXPECT_TRUE(reached.count(key.index)) << key.name;
      EXPECT_TRUE(reachedBySdl.count(key.index)) << key.name;
    }

  // Key names are at most four characters and need not be terminated.
  const char escape[4] = {'E', 'S', 'C', '\0'};
  const char enter[4] = {'R', 'T', 'R', 'N'};
  EXPECT_EQ(os::x11::ScanCodeOfKeyName(escape, 4), 0x01);
  EXPECT_EQ(os::x11::ScanCodeOfKeyName(enter, 4), 0x1C);
  EXPECT_EQ(os::x11::ScanCodeOfKeyName("RTRNX", 5), 0);
  EXPECT_EQ(os::x11::ScanCodeOfKeyName("I999", 4), 0);
}

class InputTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    input.Initialise(&messages, &timer, &config);
  }
  void TearDown() override {
    input.Shutdown();
    WindowTest::TearDown();
  }
  // One frame: the input update, then the timer moves on.
  void Frame() {
    input.Update();
    clock.now += 16;
    timer.Update(nullptr);
  }

  os::fake::CFakeInput devices;
  CInputManager input;
};

TEST_F(InputTest, OpensWithItsLinesAndFailsFatally) {
  EXPECT_TRUE(devices.open);
  EXPECT_EQ(
      LinesAmong({"Initialization of DirectInput devices...", "...Keyboard:", "...Mouse:"}),
      (std::vector<std::string>{"Initialization of DirectInput devices...", "...Keyboard:", "...Mouse:"}));
  input.Shutdown();
  EXPECT_FALSE(devices.open);
  EXPECT_TRUE(Logged("DirectInput devices destroying:"));

  devices.failOpen = true;
  CInputManager other;
  try {
    other.Initialise(&messages, &timer, &config);
    ADD_FAILURE() << "no fatal error";
  } catch (const SFatalErrorExceptionStruct& error) {
    EXPECT_STREQ(error.message, "Failed to create a DirectInput object");
  }
}

TEST_F(InputTest, KeysAndButtonsOfTheFrame) {
  devices.Press(0x01);
  devices.mouse.buttons[1] = 0x80;
  Frame();
  EXPECT_TRUE(input.IsKeyDown("escape"));
  EXPECT_TRUE(input.IsKeyDown("MOUSE2"));
  EXPECT_FALSE(input.IsKeyDown("MOUSE1"));
  EXPECT_FALSE(input.IsKeyDown("ENTER"));
  EXPECT_FALSE(input.IsKeyDown("NO_SUCH_KEY"));

  // A lost device: the frame sees nothing, and the device is opened again.
  devices.failReads = true;
  Frame();
  EXPECT_FALSE(input.IsKeyDown("escape"));
  EXPECT_FALSE(input.IsKeyDown("MOUSE2"));
  EXPECT_GE(devices.reacquires, 1);
  devices.failReads = false;
  Frame();
  EXPECT_TRUE(input.IsKeyDown("ESCAPE"));
}

TEST_F(InputTest, MovementOrientationSensitivityAndSmoothing) {
  struct Case {
    bool smooth;
    bool invert;
    int rawX;
    int rawY;
    float x;  // the delta after orientation and the sensitivity of 0.01
    float y;
  };
  // Each row starts from a still history.
  const Case cases[] = {
      {false, false, 10, -4, -0.1f, 0.04f},
      {false, true, 10, -4, -0.1f, -0.04f},
      {false, false, 500, 0, -5.0f, 0.0f},                      // no clamp without smoothing
      {true, false, 50, 4, -50 * 0.40243334f * 0.01f, -0.04f},  // y below 5 stays exact
      {true, false, 500, -500, -0.4024333f, 0.4024333f},        // clamped to 100 first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rawX) + "," + std::to_string(c.rawY));
    CInputManager fresh;
    fresh.Initialise(&messages, &timer, &config);
    Settings().c_smooth_mouse = c.smooth;
    Settings().c_invert_mouse = c.invert;
    Settings().c_mouse_sensitivity = 0.01f;
    devices.mouse.x = c.rawX;
    devices.mouse.y = c.rawY;
    fresh.Update();
    EXPECT_NEAR(fresh.GetMouseDelta().x, c.x, 1e-4);
    EXPECT_NEAR(fresh.GetMouseDelta().y, c.y, 1e-4);
    fresh.Shutdown();
  }

  // A steady movement comes out unchanged once the history is full, and the
  // history damps the first frame after the hand stops.
  Settings().c_smooth_mouse = true;
  Settings().c_invert_mouse = true;
  devices.mouse.x = 20;
  devices.mouse.y = -30;
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_NEAR(input.GetMouseDelta().x, -0.2f, 1e-4);
  EXPECT_NEAR(input.GetMouseDelta().y, -0.3f, 1e-4);
  devices.mouse.x = 6;
  Frame();
  EXPECT_NEAR(input.GetMouseDelta().x, -(6 + 20 * (1 / 0.40243334f - 1)) * 0.40243334f * 0.01f, 1e-4);
}

TEST_F(InputTest, KeyMessageLivesForTheNextFrameOnly) {
  input.RecordKeyEvent(timer.GetTime(), false, 0x79);
  uint8_t code = 0;
  bool isCharacter = true;
  input.Update();
  ASSERT_TRUE(input.GetKeyEvent(code, isCharacter));
  EXPECT_TRUE(input.GetKeyEvent(code, isCharacter));  // reading does not use it up
  EXPECT_EQ(code, 0x79);
  EXPECT_FALSE(isCharacter);
  clock.now += 16;
  timer.Update(nullptr);
  input.Update();
  EXPECT_FALSE(input.GetKeyEvent(code, isCharacter));
}

}  // namespace

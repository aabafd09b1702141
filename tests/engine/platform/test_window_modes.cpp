// The resolution table and the full-screen mode search against fake mode
// lists, and the gamma ramp computed from v_brightness.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/platform/WindowFixture.h"

namespace windowtest {
namespace {

using os::SDisplayMode;

// One start in full screen: the modes on offer, the three variables as set, and what the window
// must make of them.
struct ModeCase {
  const char* label;
  std::vector<SDisplayMode> modes;
  const char* resolution;  // v_resolutin
  int32_t bpp;             // v_bpp
  int32_t frequency;       // v_frequency
  // Expected:
  int row;                      // current row
  const char* resolutionAfter;  // v_resolutin afterwards
  int32_t bppAfter;
  int32_t frequencyAfter;
  bool fullscreenAfter;
  // All zero in the row that falls back to a window, where it is not read.
  SDisplayMode chosen;  // the mode switched to (when full screen)
};

// A mode qualifies when its depth matches, it is at least as large as the table row and its rate
// is within the limit. The smallest one wins, and between equal sizes the later entry does: with a
// limit of 85, the list 60, 75, 100 gives 75, while 75, 60 gives 60. List order therefore matters
// when rows are added. The frequency rows offer a rate just past the clamped limit, such as 250
// against 240, to show that the clamped value drives the search.
const ModeCase kModeCases[] = {
    {"CapitalXIsTheSameName",
     {{1024, 768, 32, 60}},
     "1024X768",
     32,
     85,
     5,
     "1024X768",
     32,
     85,
     true,
     {1024, 768, 32, 60}},
    {"UnknownNameTakesTheDefault",
     {{800, 600, 32, 60}, {1024, 768, 32, 60}},
     "1000x700",
     32,
     85,
     4,
     "800x600",
     32,
     85,
     true,
     {800, 600, 32, 60}},
    {"Depth24BecomesTheDefault32",
     {{800, 600, 24, 60}, {800, 600, 32, 70}},
     "800x600",
     24,
     85,
     4,
     "800x600",
     32,
     85,
     true,
     {800, 600, 32, 70}},
    {"Frequency30BecomesSixty",
     {{800, 600, 32, 60}, {800, 600, 32, 75}},
     "800x600",
     32,
     30,
     4,
     "800x600",
     32,
     60,
     true,
     {800, 600, 32, 60}},
    {"Frequency300Becomes240",
     {{800, 600, 32, 240}, {800, 600, 32, 250}},
     "800x600",
     32,
     300,
     4,
     "800x600",
     32,
     240,
     true,
     {800, 600, 32, 240}},
    {"OnlySixteenBitsGivesAWindow",
     {{1024, 768, 16, 60}, {640, 480, 32, 60}},
     "1024x768",
     32,
     85,
     5,
     "1024x768",
     32,
     85,
     false,
     {0, 0, 0, 0}},
    {"HighestRateNotAboveTheLimit",
     {{800, 600, 32, 60}, {800, 600, 32, 75}, {800, 600, 32, 100}},
     "800x600",
     32,
     85,
     4,
     "800x600",
     32,
     85,
     true,
     {800, 600, 32, 75}},
    {"LaterModeOfEqualSizeWins",
     {{800, 600, 32, 75}, {800, 600, 32, 60}},
     "800x600",
     32,
     85,
     4,
     "800x600",
     32,
     85,
     true,
     {800, 600, 32, 60}},
    {"SmallestModeThatIsLargeEnough",
     {{1600, 1200, 32, 60},
      {640, 480, 32, 60},
      {1024, 768, 32, 60},
      {1280, 1024, 32, 60},
      {800, 480, 32, 60}},
     "800x600",
     32,
     85,
     4,
     "800x600",
     32,
     85,
     true,
     {1024, 768, 32, 60}},
};

class ModeSearch : public WindowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSearch, ChoosesTheModeAndStoresTheVariablesBack) {
  const ModeCase& c = GetParam();
  video.modes = c.modes;
  std::snprintf(Settings().v_resolutin, sizeof Settings().v_resolutin, "%s", c.resolution);
  Settings().v_bpp = c.bpp;
  Settings().v_frequency = c.frequency;
  Settings().v_fullscreen = true;

  // Create reads the variables and writes corrected values back into them, so they are all set
  // before it.
  Create();

  EXPECT_EQ(window.GetCurrentIndex(), c.row);
  EXPECT_STREQ(Settings().v_resolutin, c.resolutionAfter);
  EXPECT_EQ(Settings().v_bpp, c.bppAfter);
  EXPECT_EQ(Settings().v_frequency, c.frequencyAfter);
  EXPECT_EQ(Settings().v_fullscreen, c.fullscreenAfter);

  // The window takes the size of the table row, not of the chosen mode. In the last case the
  // display switches to 1024x768 while the window stays 800x600.
  const SResolution row = window.GetCurrentResolution();
  const std::string rect = "0,0 " + std::to_string(row.width) + "x" + std::to_string(row.height);
  // The comparison is sensitive to case, which works because a name with a capital X is accepted
  // and kept as typed. Only a replaced name differs, as when 1000x700 becomes 800x600.
  const bool unknownName = std::strcmp(c.resolution, c.resolutionAfter) != 0;
  EXPECT_EQ(Logged(std::string("Resolution ") + c.resolution + " is incorrect. Setting default..."),
            unknownName);

  if (c.fullscreenAfter) {
    EXPECT_TRUE(video.Called("SwitchToMode " + os::fake::ModeText(c.chosen)));
    // One switch at most: the search settles on a mode before the display is touched, instead of
    // trying one after another.
    EXPECT_EQ(video.CountCalls("SwitchToMode"), 1);
    EXPECT_TRUE(
        video.Called("CreateWindow Fullscreen " + rect + " colour32 depth24 stencil8 double taskbar"));
    // The log mixes two sources: the resolution is the row's name, but depth and rate come from
    // the chosen mode. With a limit of 85 and a mode of 75 Hz, the line says 75.
    EXPECT_EQ(LinesAmong({std::string("......Resolution: ") + row.name,
                          "......Bpp: " + std::to_string(c.chosen.bitsPerPixel),
                          "......Frequency: " + std::to_string(c.chosen.refreshRate)}),
              (std::vector<std::string>{std::string("......Resolution: ") + row.name,
                                        "......Bpp: " + std::to_string(c.chosen.bitsPerPixel),
                                        "......Frequency: " + std::to_string(c.chosen.refreshRate)}));
    EXPECT_FALSE(video.inDesktopMode);
  } else {
    EXPECT_EQ(video.CountCalls("SwitchToMode"), 0);
    EXPECT_TRUE(Logged("Error: The requested fullscreen mode is not supported! Use windowed mode!"));
    EXPECT_TRUE(video.Called("CreateWindow Windowed " + rect + " colour32 depth24 stencil8 double taskbar"));
    EXPECT_TRUE(video.inDesktopMode);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModeSearch, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& param) { return param.param.label; });

TEST_F(WindowTest, ModeTheDisplayRefusesGivesAWindow) {
  video.modes = {{800, 600, 32, 60}};
  // Here a fitting mode is found but the switch itself fails. The outcome must equal that of
  // finding none: the same message, a window, and v_fullscreen cleared.
  video.refuseSwitch = true;
  Settings().v_fullscreen = true;
  Create();
  EXPECT_TRUE(Logged("Error: The requested fullscreen mode is not supported! Use windowed mode!"));
  EXPECT_FALSE(Settings().v_fullscreen);
  EXPECT_EQ(video.shape, os::EWindowShape::Windowed);
}

TEST_F(WindowTest, ClampedFrequencyIsWhatTheConfigurationFileHolds) {
  for (const int32_t asked : {30, 300}) {
    Settings().v_frequency = asked;
    // Full screen is set again in each round, since the frequency is only clamped during a
    // full-screen attempt.
    Settings().v_fullscreen = true;
    video.modes = {{800, 600, 32, 60}};
    Create();
    window.DestroyWindow();
    ASSERT_TRUE(config.SaveFile());
    std::ifstream in(folder / "Emberlyn.ini");
    std::stringstream text;
    text << in.rdbuf();
    // 30 is raised to 60 and 300 lowered to 240. The line break in the searched text keeps 60 from
    // matching a longer number such as 600.
    EXPECT_NE(text.str().find(asked < 60 ? "v_frequency 60\n" : "v_frequency 240\n"), std::string::npos)
        << text.str();
  }
}

TEST_F(WindowTest, WindowedStartDoesNotSearchModes) {
  video.modes = {{800, 600, 32, 60}};
  Settings().v_fullscreen = false;
  Settings().v_frequency = 30;
  // The second argument keeps the window off the taskbar, which shows as notaskbar in the call
  // below.
  Create(nullptr, true, false);
  EXPECT_EQ(video.testedModes, 0);
  EXPECT_EQ(Settings().v_frequency, 30);  // only the full-screen attempt clamps it
  EXPECT_TRUE(video.Called("CreateWindow Windowed 0,0 800x600 colour32 depth24 stencil8 double notaskbar"));
}

// ---------------------------------------------------------------- gamma

struct RampCase {
  float brightness;
  float stored;  // v_brightness afterwards
  // Entries by index: value = floor(((i / 256) ^ (1.1 - brightness)) * 65535).
  std::vector<std::pair<int, uint16_t>> entries;
};

// Values are truncated, not rounded: for brightness 0, entry 64 is 0.25^1.1 * 65535 = 14262.9 and
// is stored as 14262. The divisor is 256, so entry 255 stays below 65535. Clamping comes before
// the exponent is formed; an unclamped 1.7 would give -0.6, and entry 1 would be about 28 times
// the largest value.
const RampCase kRampCases[] = {
    // Exponent 1.1: 0.5^1.1 = 0.466516 -> 30573.16; (255/256)^1.1 = 0.995704 -> 65253.46.
    {0.0f, 0.0f, {{0, 0}, {1, 147}, {64, 14262}, {128, 30573}, {255, 65253}}},
    // Exponent 1: a straight ramp, 65535 * i / 256 truncated.
    {0.1f, 0.1f, {{0, 0}, {1, 255}, {64, 16383}, {128, 32767}, {255, 65279}}},
    // Exponent 0.1: (1/256)^0.1 = 0.574349 -> 37639.97; 0.5^0.1 = 0.933033 -> 61146.32.
    {1.0f, 1.0f, {{0, 0}, {1, 37639}, {64, 57051}, {128, 61146}, {255, 65509}}},
    // Out of range: clamped into 0 ... 1 and stored back.
    {1.7f, 1.0f, {{1, 37639}, {128, 61146}}},
    {-0.5f, 0.0f, {{1, 147}, {128, 30573}}},
};

class GammaRamp : public WindowTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(GammaRamp, EntriesFollowTheBrightness) {
  const RampCase& c = GetParam();
  Settings().v_fullscreen = false;
  Settings().v_brightness = c.brightness;
  Create();
  EXPECT_FLOAT_EQ(Settings().v_brightness, c.stored);
  const os::SGammaRamp& ramp = window.GetRamp();
  // The three colour channels carry the same curve, so one expected value serves them all.
  for (const auto& [index, value] : c.entries) {
    EXPECT_EQ(ramp.red[index], value) << "entry " << index;
    EXPECT_EQ(ramp.green[index], value) << "entry " << index;
    EXPECT_EQ(ramp.blue[index], value) << "entry " << index;
  }
  // The display got exactly this ramp.
  EXPECT_EQ(std::memcmp(&video.ramp, &ramp, sizeof ramp), 0);
  // Creation writes the ramp once, with the clamped brightness already applied.
  EXPECT_EQ(video.gammaSets, 1);
}

INSTANTIATE_TEST_SUITE_P(Brightness, GammaRamp, ::testing::ValuesIn(kRampCases));

TEST_F(WindowTest, RampFoundAtCreationIsPutBack) {
  // A copy is needed, because Create overwrites the ramp held by the fake display.
  const os::SGammaRamp before = video.ramp;
  Settings().v_fullscreen = false;
  Settings().v_brightness = 1.0f;
  Create();
  // Guards the final check: if brightness 1 had left the ramp unchanged, finding the old one
  // afterwards would prove nothing.
  EXPECT_NE(std::memcmp(&video.ramp, &before, sizeof before), 0);
  window.DestroyWindow();
  EXPECT_EQ(std::memcmp(&video.ramp, &before, sizeof before), 0);
}

TEST_F(WindowTest, DisplayRefusingRampsGivesOneWarningAndTheRunGoesOn) {
  video.refuseGamma = true;
  Settings().v_fullscreen = false;
  Create();
  ASSERT_NE(window.GetWindow(), nullptr);
  // The mode change sets up the display a second time, which gives the warning a chance to repeat.
  // The count after the frame must still be one.
  ASSERT_TRUE(config.ExecuteLine("change_video_mode").code == SExecuteResult::Done);
  window.FrameStep();
  EXPECT_EQ(CountLogged("Warning: Failed to set the gamma ramp!"), 1);
  // The count is taken just before the destruction, so attempts made during creation or the mode
  // change do not matter.
  const int setsBefore = video.CountCalls("SetGammaRamp");
  window.DestroyWindow();
  // Nothing was read, so nothing is written back.
  EXPECT_EQ(video.CountCalls("SetGammaRamp"), setsBefore);
}

}  // namespace
}  // namespace windowtest

// One console line: squeezing, the name and value rules, the result codes and
// how each type takes its value.
#include <cstring>
#include <ostream>
#include <string>

#include "tests/engine/console/ConsoleFixture.h"

namespace {

struct SLineCase {
  const char* line;
  int code;
  const char* parsedName;
  const char* entry;     // the entry to look at afterwards
  const char* expected;  // its value text, or "pending"/"idle" for a command
};

// Failures name the line, its control characters written as escapes.
void PrintTo(const SLineCase& c, std::ostream* out) {
  *out << '"';
  for (const char* p = c.line; *p; ++p) {
    if (*p == '\t')
      *out << "\\t";
    else if (*p == '\r')
      *out << "\\r";
    else
      *out << *p;
  }
  *out << '"';
}

std::string Long(char c, size_t n) {
  return std::string(n, c);
}

const SLineCase kLineCases[] = {
    // Squeezing and the name.
    {"   v_bpp     16    // comment", 0, "v_bpp", "v_bpp", "16"},
    {"\t v_bpp \t\t 16 \t", 0, "v_bpp", "v_bpp", "16"},
    {"v_bpp\t\t16", 0, "v_bpp", "v_bpp", "16"},
    {"V_BPP 24", 0, "V_BPP", "v_bpp", "24"},
    {"\\v_bpp 8", 0, "v_bpp", "v_bpp", "8"},
    {"v_bpp 16 24", 0, "v_bpp", "v_bpp", "16"},
    {"v_bpp 16abc", 0, "v_bpp", "v_bpp", "16"},
    {"v_bpp 16\r", 0, "v_bpp", "v_bpp", "16"},
    // Result codes other than done.
    {"", 4, "", "v_bpp", "32"},
    {"  \t  ", 4, "", "v_bpp", "32"},
    {"\r", 4, "", "v_bpp", "32"},
    {"v_bpp", 2, "v_bpp", "v_bpp", "32"},
    {"v_bpp    ", 2, "v_bpp", "v_bpp", "32"},
    {"v_bpp \\\\", 0, "v_bpp", "v_bpp", "0"},  // the second backslash ends the line: collected
    {"v_bp 16", 3, "v_bp", "v_bpp", "32"},
    {"\\\\ 16", 3, "16", "v_bpp", "32"},
    {"s_stop_engine 1", 1, "s_stop_engine", "s_stop_engine", "0"},
    {"S_STOP_ENGINE 1", 1, "S_STOP_ENGINE", "s_stop_engine", "0"},
    {"s_stop_engine", 2, "s_stop_engine", "s_stop_engine", "0"},
    // Bool: (atoi of the text) > 0.
    {"r_show_octree_nodes 5", 0, "r_show_octree_nodes", "r_show_octree_nodes", "1"},
    {"v_vsync -1", 0, "v_vsync", "v_vsync", "0"},
    {"v_vsync 0", 0, "v_vsync", "v_vsync", "0"},
    {"v_vsync yes", 0, "v_vsync", "v_vsync", "0"},
    // Int and Float, out-of-range numbers taking the nearest value.
    {"v_frequency 99999999999", 0, "v_frequency", "v_frequency", "2147483647"},
    {"v_frequency -99999999999", 0, "v_frequency", "v_frequency", "-2147483648"},
    {"v_brightness 0.123456", 0, "v_brightness", "v_brightness", "0.1235"},
    {"v_brightness abc", 0, "v_brightness", "v_brightness", "0.0000"},
    {"v_brightness 1e300", 0, "v_brightness", "v_brightness", "340282346638528859811704183484516925440.0000"},
    // String values and backslashes.
    {"v_resolutin 1024x768", 0, "v_resolutin", "v_resolutin", "1024x768"},
    {"v_resolutin C:\\Music\\My\\track.mp3", 0, "v_resolutin", "v_resolutin", "C:\\Music\\My\\track.mp3"},
    {"v_resolutin C:\\\\Music\\\\track.mp3", 0, "v_resolutin", "v_resolutin", "C:"},
    {"v_resolutin C:\\Music\\", 0, "v_resolutin", "v_resolutin", "C:\\Music\\"},
    {"v_resolutin \\\\server\\share", 0, "v_resolutin", "v_resolutin", "\\server\\share"},
    {"v_resolutin\\path", 0, "v_resolutin", "v_resolutin", "\\path"},
    {"v_resolutin\\", 0, "v_resolutin", "v_resolutin", "\\"},
    {"v_resolutin My Music.mp3", 0, "v_resolutin", "v_resolutin", "My"},
    // Commands: triggered whatever follows the name.
    {"exit", 0, "exit", "exit", "pending"},
    {"EXIT now please", 0, "EXIT", "exit", "pending"},
    {"  reset_config 0", 0, "reset_config", "reset_config", "pending"},
    {"change_video_mode\\\\x", 0, "change_video_mode", "change_video_mode", "pending"},
    {"exi", 3, "exi", "exit", "idle"},
};

class ExecuteLineTest : public ConsoleTest, public ::testing::WithParamInterface<SLineCase> {};

TEST_P(ExecuteLineTest, AppliesLine) {
  const SLineCase& c = GetParam();
  const SExecuteResult result = config.ExecuteLine(c.line);
  EXPECT_EQ(result.code, c.code);
  EXPECT_STREQ(result.name, c.parsedName);
  EXPECT_EQ(Describe(c.entry), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, ExecuteLineTest, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<SLineCase>& param) {
                           return "Case" + std::to_string(param.index);
                         });

TEST_F(ConsoleTest, ReadOnlyLineLeavesEngineRunning) {
  EXPECT_EQ(config.ExecuteLine("s_stop_engine 1").code, SExecuteResult::ReadOnly);
  EXPECT_FALSE(config.GetSettings().s_stop_engine);
}

TEST_F(ConsoleTest, LongLinesAreCutAt255Characters) {
  // The squeezed line holds at most 255 characters, the name included.
  const std::string line = "v_resolutin " + Long('a', 400);
  EXPECT_EQ(config.ExecuteLine(line.c_str()).code, SExecuteResult::Done);
  EXPECT_EQ(std::string(config.GetSettings().v_resolutin), Long('a', 255 - 12));

  const std::string longName = Long('n', 600);
  const SExecuteResult result = config.ExecuteLine(longName.c_str());
  EXPECT_EQ(result.code, SExecuteResult::NotRegistered);
  EXPECT_EQ(std::strlen(result.name), 255u);
}

TEST_F(ConsoleTest, StringValueNeverPassesItsBuffer) {
  // A String bound to a small buffer takes what fits, the guard bytes behind it stay.
  struct {
    char text[8];
    char guard[8];
  } field;
  std::memset(&field, 'G', sizeof field);
  ASSERT_GE(config.CreateCommand("g_small", ConfigType::String, false, true, field.text, "abcdefghijkl",
                                 static_cast<int32_t>(sizeof field.text)),
            0);
  EXPECT_STREQ(field.text, "abcdefg");
  EXPECT_EQ(config.ExecuteLine("g_small 0123456789").code, SExecuteResult::Done);
  EXPECT_STREQ(field.text, "0123456");
  EXPECT_EQ(std::string(field.guard, sizeof field.guard), Long('G', 8));
  EXPECT_STREQ(config.GetValueText("g_small"), "0123456");

  // A buffer filled directly, without a terminator, is read no further than its size.
  std::memset(field.text, 'x', sizeof field.text);
  EXPECT_STREQ(config.GetValueText("g_small"), "xxxxxxxx");
}

TEST_F(ConsoleTest, CommandsAreTriggeredAndConsumed) {
  EXPECT_TRUE(config.IsIdle("sc_take_screenshot"));
  EXPECT_EQ(config.SetIdle("sc_take_screenshot", false), 17);
  EXPECT_FALSE(config.IsIdle("SC_TAKE_SCREENSHOT"));
  EXPECT_EQ(config.SetIdle("sc_take_screenshot", true), 17);
  EXPECT_TRUE(config.IsIdle("sc_take_screenshot"));
  EXPECT_STREQ(config.GetValueText("sc_take_screenshot"), "");

  // Unknown names: nothing to consume, nothing pending.
  EXPECT_EQ(config.SetIdle("no_such_command", false), -1);
  EXPECT_TRUE(config.IsIdle("no_such_command"));
  EXPECT_STREQ(config.GetValueText("no_such_command"), "");

  // A variable is never idle and SetIdle does not change that.
  EXPECT_EQ(config.SetIdle("v_bpp", true), 3);
  EXPECT_FALSE(config.IsIdle("v_bpp"));
}

}  // namespace

// The registry: the engine's entries in order with their defaults, the
// registration rules, resets and the configuration file.
#include <string>
#include <vector>

#include "tests/engine/console/ConsoleFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

// What one engine entry must look like right after registration, before a file or a console line
// has changed it.
struct SEntryCase {
  const char* name;
  ConfigType type;
  bool readOnly;
  bool saved;
  // The text as it was registered, which can differ from the text read back: a Float registered as
  // 0.1 reads back as 0.1000, since floats are printed with four decimals. Commands have neither.
  const char* defaultText;
  const char* valueText;  // what GetValueText gives after registration
};

// The position in this table is the expected registry index, and the saved rows also set the order
// of lines in the configuration file. A new engine entry therefore needs its row at the same place
// here and, when saved, its line in kDefaultFile.
const SEntryCase kEngineEntries[] = {
    {"reset_config", ConfigType::Command, false, false, "", ""},
    {"s_stop_engine", ConfigType::Bool, true, false, "0", "0"},
    {"v_resolutin", ConfigType::String, false, true, "800x600", "800x600"},
    {"v_bpp", ConfigType::Int, false, true, "32", "32"},
    {"v_fullscreen", ConfigType::Bool, false, true, "1", "1"},
    {"v_frequency", ConfigType::Int, false, true, "85", "85"},
    {"v_brightness", ConfigType::Float, false, true, "0.1", "0.1000"},
    {"v_vsync", ConfigType::Bool, false, true, "1", "1"},
    {"change_video_mode", ConfigType::Command, false, false, "", ""},
    {"r_cast_shadows", ConfigType::Bool, false, true, "1", "1"},
    {"r_show_octree_nodes", ConfigType::Bool, false, true, "0", "0"},
    {"r_show_faces_edges", ConfigType::Bool, false, true, "0", "0"},
    {"r_show_faces_normals", ConfigType::Bool, false, true, "0", "0"},
    {"r_texture_anisotropy", ConfigType::Float, false, true, "1.0", "1.0000"},
    {"c_invert_mouse", ConfigType::Bool, false, true, "0", "0"},
    {"c_smooth_mouse", ConfigType::Bool, false, true, "1", "1"},
    {"c_mouse_sensitivity", ConfigType::Float, false, true, "0.01", "0.0100"},
    {"sc_take_screenshot", ConfigType::Command, false, false, "", ""},
    {"sc_take_screenshot_igf", ConfigType::Command, false, false, "", ""},
    {"sc_take_screenshot_tga", ConfigType::Command, false, false, "", ""},
    {"sc_take_screenshot_jpg", ConfigType::Command, false, false, "", ""},
    {"sc_take_screenshot_format", ConfigType::Int, false, true, "1", "1"},
    {"sc_start_movie_record", ConfigType::Command, false, false, "", ""},
    {"sc_stop_movie_record", ConfigType::Command, false, false, "", ""},
    {"t_engine_speed", ConfigType::Float, false, false, "1.0", "1.0000"},
    {"exit", ConfigType::Command, false, false, "", ""},
    {"sc_movie_codec", ConfigType::String, false, true, "mjpeg", "mjpeg"},
};
// Also the index that the first variable registered after the engine's own receives.
constexpr int kEngineEntryCount = static_cast<int>(sizeof kEngineEntries / sizeof kEngineEntries[0]);

// The file written with every default and the scene's four variables.
const char kDefaultFile[] =
    "v_resolutin 800x600\n"
    "v_bpp 32\n"
    "v_fullscreen 1\n"
    "v_frequency 85\n"
    "v_brightness 0.1000\n"
    "v_vsync 1\n"
    "r_cast_shadows 1\n"
    "r_show_octree_nodes 0\n"
    "r_show_faces_edges 0\n"
    "r_show_faces_normals 0\n"
    "r_texture_anisotropy 1.0000\n"
    "c_invert_mouse 0\n"
    "c_smooth_mouse 1\n"
    "c_mouse_sensitivity 0.0100\n"
    "sc_take_screenshot_format 1\n"
    "sc_movie_codec mjpeg\n"
    "g_mute 0\n"
    "g_play_original_soundtrack 1\n"
    "g_user_soundtrack_path \n"
    "g_screensaver_exist_on 3\n";

// The scene's own fields and their registration.
struct SSceneFields {
  // Every field starts with a value other than its default, so a registration that failed to write
  // the default would show.
  bool mute = true;
  bool playOriginal = false;
  char userSoundtrackPath[258] = "stale";
  int32_t exitOn = -7;

  // Registration binds the registry to these fields and stores the defaults in them at once. Only
  // the String hands over a size, because a bare pointer does not tell how much its buffer holds.
  void Register(CConfigManager& config) {
    config.CreateCommand("g_mute", ConfigType::Bool, false, true, &mute, "0");
    config.CreateCommand("g_play_original_soundtrack", ConfigType::Bool, false, true, &playOriginal, "1");
    config.CreateCommand("g_user_soundtrack_path", ConfigType::String, false, true, userSoundtrackPath, "",
                         static_cast<int32_t>(sizeof userSoundtrackPath));
    config.CreateCommand("g_screensaver_exist_on", ConfigType::Int, false, true, &exitOn, "3");
  }
};

TEST_F(ConsoleTest, EngineEntriesInOrderWithDefaults) {
  ASSERT_EQ(config.GetCount(), kEngineEntryCount);
  for (int i = 0; i < kEngineEntryCount; ++i) {
    const SEntryCase& want = kEngineEntries[i];
    const SConfigCommand* entry = config.GetEntry(i);
    ASSERT_NE(entry, nullptr);
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(entry->name, want.name);
    EXPECT_EQ(entry->type, want.type);
    EXPECT_EQ(entry->readOnly, want.readOnly);
    EXPECT_EQ(entry->saved, want.saved);
    EXPECT_STREQ(entry->defaultText, want.defaultText);
    // The idle flag has meaning for commands alone: they start idle, while variables carry false.
    EXPECT_EQ(entry->idle, want.type == ConfigType::Command);
    EXPECT_EQ(config.FindIndex(want.name), i);
    EXPECT_STREQ(config.GetValueText(want.name), want.valueText);
  }
  // One past the end and -1 both give null instead of reading outside the registry.
  EXPECT_EQ(config.GetEntry(kEngineEntryCount), nullptr);
  EXPECT_EQ(config.GetEntry(-1), nullptr);

  // The bound fields of the settings block hold the defaults too.
  const SEngineSettings& s = config.GetSettings();
  // Reads the fields directly, which shows that the engine sees the same values as the text
  // interface.
  EXPECT_FALSE(s.s_stop_engine);
  EXPECT_STREQ(s.v_resolutin, "800x600");
  EXPECT_EQ(s.v_bpp, 32);
  EXPECT_TRUE(s.v_fullscreen);
  EXPECT_EQ(s.v_frequency, 85);
  EXPECT_FLOAT_EQ(s.v_brightness, 0.1f);
  EXPECT_TRUE(s.v_vsync);
  EXPECT_TRUE(s.r_cast_shadows);
  EXPECT_FALSE(s.r_show_octree_nodes || s.r_show_faces_edges || s.r_show_faces_normals || s.c_invert_mouse);
  EXPECT_FLOAT_EQ(s.r_texture_anisotropy, 1.0f);
  EXPECT_TRUE(s.c_smooth_mouse);
  EXPECT_FLOAT_EQ(s.c_mouse_sensitivity, 0.01f);
  EXPECT_EQ(s.sc_take_screenshot_format, 1);
  EXPECT_FLOAT_EQ(s.t_engine_speed, 1.0f);
}

TEST_F(ConsoleTest, PathOfTheConfigurationFile) {
  // The path is kept with a backslash whatever the platform, though the tests open the same file
  // through IniPath.
  EXPECT_EQ(std::string(config.GetPath()), folder.string() + "\\Emberlyn.ini");

  CConfigManager plain;
  // A null folder and an empty one mean the same: the bare file name, with no separator before it.
  plain.Initialise(&messages, &memory, &files, nullptr, "Emberlyn");
  EXPECT_STREQ(plain.GetPath(), "Emberlyn.ini");
  plain.Initialise(&messages, &memory, &files, "", "Emberlyn");
  EXPECT_STREQ(plain.GetPath(), "Emberlyn.ini");

  // A path that does not fit is refused with an error, never cut into another name.
  const std::string deep(300, 'd');
  plain.Initialise(&messages, &memory, &files, deep.c_str(), "Emberlyn");
  EXPECT_STREQ(plain.GetPath(), "");
  EXPECT_TRUE(StoreHas("Failed to set the configuration file path"));
  // With the path refused there is nowhere to write, so saving has to fail rather than fall back
  // on some other file.
  EXPECT_FALSE(plain.SaveFile());
  plain.Release();
}

// Fills the registry to its 512 places and checks that the next registration leaves no trace in
// the count, the names or the bound field.
TEST_F(ConsoleTest, RegistrationRefusals) {
  int32_t field = 5;
  // Full registry: the 513th registration fails with the error, the field is untouched.
  std::vector<int32_t> fields(512);
  for (int i = config.GetCount(); i < 512; ++i) {
    const std::string name = "g_filler_" + std::to_string(i);
    // A successful registration returns the new entry's index, which is the count before it.
    ASSERT_EQ(config.CreateCommand(name.c_str(), ConfigType::Int, false, false, &fields[i], "7"), i);
  }
  EXPECT_EQ(config.GetCount(), 512);
  EXPECT_EQ(config.FindIndex("g_filler_511"), 511);
  EXPECT_EQ(fields[511], 7);
  EXPECT_FALSE(StoreHas("Failed to create config command"));

  // Valid in every other respect, so the full registry is the only reason left for the refusal.
  EXPECT_EQ(config.CreateCommand("g_one_too_many", ConfigType::Int, false, true, &field, "9"), -1);
  EXPECT_EQ(config.GetCount(), 512);
  EXPECT_EQ(config.FindIndex("g_one_too_many"), -1);
  EXPECT_EQ(field, 5);
  EXPECT_TRUE(StoreHas("Error: Failed to create config command!"));
  const std::string log = ReadWhole(folder / "Emberlyn.html");
  EXPECT_NE(log.find("Failed to create config command"), std::string::npos);
}

// Each row breaks one rule and must return -1 with exactly one message. The first row also offers
// a field of its own, which must not take over the existing v_bpp.
TEST_F(ConsoleTest, InvalidRegistrationsAreRefused) {
  int32_t field = 5;
  char buffer[4] = "abc";
  struct SBad {
    const char* name;
    ConfigType type;
    void* value;
    int32_t capacity;
  } const bad[] = {
      {"V_BPP", ConfigType::Int, &field, 0},         // a name already registered, ignoring case
      {"", ConfigType::Int, &field, 0},              // no name
      {nullptr, ConfigType::Int, &field, 0},         // no name
      {"g_unbound", ConfigType::Float, nullptr, 0},  // a variable without a field
      {"g_unsized", ConfigType::String, buffer, 0},  // a String without its buffer's size
      {"g_unknown", static_cast<ConfigType>(9), &field, 0},
  };
  for (const SBad& b : bad) {
    const int stored = messages.GetCount();
    EXPECT_EQ(config.CreateCommand(b.name, b.type, false, true, b.value, "1", b.capacity), -1);
    EXPECT_EQ(messages.GetCount(), stored + 1);
  }
  EXPECT_EQ(config.GetCount(), kEngineEntryCount);
  // The default text 1 must not reach the field or the buffer of a refused entry, so the checks
  // have to come before anything is written.
  EXPECT_EQ(field, 5);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(config.GetSettings().v_bpp, 32);
}

TEST_F(ConsoleTest, SavedFileHoldsDefaultsInOrder) {
  SSceneFields scene;
  scene.Register(config);
  ASSERT_EQ(config.GetCount(), kEngineEntryCount + 4);
  EXPECT_FALSE(scene.mute);
  EXPECT_TRUE(scene.playOriginal);
  EXPECT_STREQ(scene.userSoundtrackPath, "");
  EXPECT_EQ(scene.exitOn, 3);

  // Triggered commands, the read-only and the unsaved variables never reach the file.
  config.SetIdle("exit", false);
  config.ExecuteLine("t_engine_speed 3");
  ASSERT_TRUE(config.SaveFile());
  // Compared byte for byte, so order, number format and line ends all count. An empty String still
  // gets its line, with the name and a space.
  EXPECT_EQ(ReadWhole(IniPath()), kDefaultFile);
}

// The registry holds only the engine's entries at the first read, so names of the scene are
// skipped as unknown and their values are not remembered. That is why the scene must read the file
// again after registering.
TEST_F(ConsoleTest, StartUpReadsTheFileTwice) {
  WriteIni(
      "   v_bpp     16    // sixteen bits\n"
      "t_engine_speed 2.5\r\n"
      "g_mute 1\n"
      "g_user_soundtrack_path /home/me/Music/track.mp3\n"
      "s_stop_engine 1\n"
      "unknown_name 4\n"
      "v_frequency\n"
      "// only a comment\n"
      "\n"
      "v_brightness 0.25");
  const int stored = messages.GetCount();
  config.LoadFile();
  EXPECT_EQ(config.GetSettings().v_bpp, 16);
  EXPECT_FLOAT_EQ(config.GetSettings().t_engine_speed, 2.5f);
  // The last line has no line end and must still be read.
  EXPECT_FLOAT_EQ(config.GetSettings().v_brightness, 0.25f);
  // Text can't set a read-only entry, not even from the file.
  EXPECT_FALSE(config.GetSettings().s_stop_engine);
  // A name without a value leaves the variable as it was.
  EXPECT_EQ(config.GetSettings().v_frequency, 85);

  // The scene registers its variables and reads the file again.
  SSceneFields scene;
  scene.Register(config);
  // Registration gives the default although the file says 1; the value arrives with the second
  // read.
  EXPECT_FALSE(scene.mute);
  config.LoadFile();
  EXPECT_TRUE(scene.mute);
  EXPECT_STREQ(scene.userSoundtrackPath, "/home/me/Music/track.mp3");
  // The second read begins with a reset, so the engine's values survive because the file still
  // holds them.
  EXPECT_EQ(config.GetSettings().v_bpp, 16);
  EXPECT_EQ(messages.GetCount(), stored);  // skipped lines are not reported

  // t_engine_speed is honoured but never written back; floats get four decimals.
  ASSERT_TRUE(config.SaveFile());
  const std::string saved = ReadWhole(IniPath());
  // The unsaved flag stops writing only; reading took the value 2.5 above.
  EXPECT_EQ(saved.find("t_engine_speed"), std::string::npos);
  EXPECT_NE(saved.find("v_bpp 16\n"), std::string::npos);
  EXPECT_NE(saved.find("v_brightness 0.2500\n"), std::string::npos);
  EXPECT_NE(saved.find("g_mute 1\n"), std::string::npos);
  EXPECT_NE(saved.find("g_user_soundtrack_path /home/me/Music/track.mp3\n"), std::string::npos);
}

// A command needs no value and ignores one that is given, its name matches in any case, and blanks
// and a trailing comment around it do not matter.
TEST_F(ConsoleTest, ExitInTheFileTriggersIt) {
  for (const char* line : {"exit", "exit 1", "  EXIT   // bye"}) {
    SCOPED_TRACE(line);
    WriteIni(std::string("v_bpp 16\n") + line + "\nv_frequency 60\n");
    config.LoadFile();
    EXPECT_FALSE(config.IsIdle("exit"));
    EXPECT_EQ(config.GetSettings().v_frequency, 60);  // the lines after it are still read
    // The next read resets the command before reading again.
    WriteIni("v_bpp 16\n");
    config.LoadFile();
    // The second file does not name exit, so only the reset at the start of LoadFile can have made
    // it idle again.
    EXPECT_TRUE(config.IsIdle("exit"));
  }
}

// The reset happens before the file is looked for, so changed variables and triggered commands
// fall back even when there is nothing to read. A first start is no error, hence no message.
TEST_F(ConsoleTest, MissingFileGivesDefaultsSilently) {
  config.ExecuteLine("v_bpp 16");
  config.ExecuteLine("v_resolutin 1024x768");
  config.SetIdle("sc_take_screenshot", false);
  const int stored = messages.GetCount();
  ASSERT_FALSE(std::filesystem::exists(IniPath()));
  config.LoadFile();
  EXPECT_EQ(config.GetSettings().v_bpp, 32);
  EXPECT_STREQ(config.GetSettings().v_resolutin, "800x600");
  EXPECT_TRUE(config.IsIdle("sc_take_screenshot"));
  EXPECT_EQ(messages.GetCount(), stored);
}

TEST_F(ConsoleTest, SaveErrorIsReported) {
  // The configuration folder is a plain file: nothing can be written below it.
  const std::filesystem::path blocker = folder / "blocker";
  // The unnamed stream closes at the end of the statement, so the file is in place before the
  // manager is given its path.
  std::ofstream(blocker) << "x";
  CConfigManager blocked;
  blocked.Initialise(&messages, &memory, &files, blocker.c_str(), "Emberlyn");
  const int stored = messages.GetCount();
  EXPECT_FALSE(blocked.SaveFile());
  ASSERT_EQ(messages.GetCount(), stored + 1);
  // The count taken before the save is the index of the first message that the save stored.
  EXPECT_EQ(messages.GetKind(stored), CMessageManager::Error_);
  EXPECT_NE(std::string(messages.GetText(stored)).find("Failed to open"), std::string::npos);
  EXPECT_NE(std::string(messages.GetText(stored)).find("Emberlyn.ini"), std::string::npos);
  blocked.Release();
}

TEST_F(ConsoleTest, SaveOnAFullDiskKeepsTheOldFile) {
  const std::string old = "v_bpp 16\nv_resolutin 1024x768\n";
  WriteIni(old);
  const int stored = messages.GetCount();
  {
    // The old file has 30 bytes and stays under the limit, while the new text can't fit. The block
    // ends the limit's life before the results are read.
    CFileSizeLimit full(64);  // the saved variables need several hundred bytes
    EXPECT_FALSE(config.SaveFile());
  }
  // Nothing of the old file may be lost, so a save can't empty it before the new text is
  // completely written.
  EXPECT_EQ(ReadWhole(IniPath()), old);
  ASSERT_GT(messages.GetCount(), stored);
  EXPECT_EQ(messages.GetKind(stored), CMessageManager::Error_);
  EXPECT_NE(std::string(messages.GetText(stored)).find("Emberlyn.ini"), std::string::npos);
}

TEST_F(ConsoleTest, ResetsRestoreDefaultsAndCancelCommands) {
  config.ExecuteLine("v_bpp 16");
  config.ExecuteLine("v_brightness 0.5");
  config.ExecuteLine("v_resolutin 640x480");
  config.ExecuteLine("exit");
  config.ExecuteLine("reset_config");
  // Written straight into the settings block to give the read-only entry a value other than its
  // default, which the reset below must leave alone.
  config.GetSettings().s_stop_engine = true;  // set by the engine itself, never by text

  // A single reset finds its entry ignoring case and touches no other: the brightness keeps 0.5
  // until ResetAll.
  config.ResetToDefault("V_BPP");
  EXPECT_EQ(config.GetSettings().v_bpp, 32);
  config.ResetToDefault("exit");
  EXPECT_TRUE(config.IsIdle("exit"));
  config.ResetToDefault("no_such_name");  // nothing happens
  EXPECT_FLOAT_EQ(config.GetSettings().v_brightness, 0.5f);

  // The engine frame consumes reset_config, then resets every writable entry.
  EXPECT_FALSE(config.IsIdle("reset_config"));
  // Consumed first, in the engine's order. ResetAll would make it idle as well, along with the
  // change_video_mode triggered on the next line.
  config.SetIdle("reset_config", true);
  config.ExecuteLine("change_video_mode");
  config.ResetAll();
  EXPECT_FLOAT_EQ(config.GetSettings().v_brightness, 0.1f);
  EXPECT_STREQ(config.GetSettings().v_resolutin, "800x600");
  EXPECT_TRUE(config.IsIdle("change_video_mode"));
  EXPECT_TRUE(config.IsIdle("reset_config"));
  EXPECT_TRUE(config.GetSettings().s_stop_engine);  // read-only: untouched
}

// Covers a manager that was never initialised and one released twice. Both must answer like an
// empty registry, and TearDown then releases the fixture's manager a third time.
TEST_F(ConsoleTest, ReleaseIsHarmless) {
  CConfigManager never;
  never.Release();
  never.LoadFile();
  EXPECT_FALSE(never.SaveFile());
  EXPECT_EQ(never.FindIndex("v_bpp"), -1);
  EXPECT_EQ(never.ExecuteLine("v_bpp 16").code, SExecuteResult::NotRegistered);

  config.Release();
  config.Release();
  EXPECT_EQ(config.GetCount(), 0);
  EXPECT_EQ(config.FindIndex("v_bpp"), -1);
  // An unknown name gives an empty text, not null, so callers can use the result directly.
  EXPECT_STREQ(config.GetValueText("v_bpp"), "");
  // An unknown command reads as idle, so code that polls for a triggered command does nothing
  // after the release.
  EXPECT_TRUE(config.IsIdle("exit"));
}

}  // namespace

// Guards the stored indices against a changed registration order: each must still lead to the
// entry of its own name, because code that goes by index has no name to check.
TEST_F(ConsoleTest, EngineCommandsAreFoundByTheIndexTheirRegistrationGave) {
  const SEngineCommands& c = config.GetCommands();
  const struct {
    int index;
    const char* name;
  } commands[] = {{c.resetConfig, "reset_config"},
                  {c.changeVideoMode, "change_video_mode"},
                  {c.takeScreenshot, "sc_take_screenshot"},
                  {c.takeScreenshotIgf, "sc_take_screenshot_igf"},
                  {c.takeScreenshotTga, "sc_take_screenshot_tga"},
                  {c.takeScreenshotJpg, "sc_take_screenshot_jpg"},
                  {c.startMovieRecord, "sc_start_movie_record"},
                  {c.stopMovieRecord, "sc_stop_movie_record"},
                  {c.exit, "exit"}};
  for (const auto& command : commands) {
    ASSERT_EQ(command.index, config.FindIndex(command.name)) << command.name;
    // A line of the console triggers it, and the index sees and consumes it.
    EXPECT_TRUE(config.IsIdleAt(command.index)) << command.name;
    config.ExecuteLine(command.name);
    EXPECT_FALSE(config.IsIdleAt(command.index)) << command.name;
    // Consuming by index must show when asked by name, since both ways reach the same flag.
    config.SetIdleAt(command.index, true);
    EXPECT_TRUE(config.IsIdle(command.name)) << command.name;
  }
  // An index outside the registry reads as an unknown name and changes nothing.
  for (const int outside : {-1, config.GetCount(), CConfigManager::kCapacity}) {
    EXPECT_TRUE(config.IsIdleAt(outside));
    config.SetIdleAt(outside, false);
  }
  // A variable is never a pending command.
  const int variable = config.FindIndex("v_vsync");
  // Setting a variable idle has no effect, so false here says only that the entry is not a
  // command, not that something was triggered.
  config.SetIdleAt(variable, true);
  EXPECT_FALSE(config.IsIdleAt(variable));
}

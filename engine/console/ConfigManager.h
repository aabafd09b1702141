#pragma once
// The engine's console: a registry of named variables and commands. A variable
// is bound to a field of the engine or of the scene and has a type and a default
// given as text; a command has no value and is only triggered and later
// consumed. The same one-line syntax (a name and a single-word value) serves the
// configuration file, read at start-up and written back at shutdown.
#include <cstdint>

#include "engine/core/HashTable.h"

class CMessageManager;
class CMemoryManager;
class CFileManager;
class CFile;

enum class ConfigType : int32_t { Int = 0, Float = 1, Bool = 2, String = 3, Command = 4 };

// One entry of the registry.
struct SConfigCommand {
  char name[256];
  ConfigType type;
  bool readOnly;          // not settable by text and untouched by ResetAll
  bool saved;             // written to the configuration file
  void* value;            // the bound field (not owned); none for a command
  int32_t valueCapacity;  // String: size of the bound character buffer, terminator included
  char defaultText[256];
  bool idle;  // commands: true while not triggered; variables: always false
};

// What ExecuteLine did with a line.
struct SExecuteResult {
  enum ECode : int32_t { Done = 0, ReadOnly = 1, NoValue = 2, NotRegistered = 3, EmptyLine = 4 };
  int32_t code;
  char name[256];  // the name as parsed
};

// The engine's own bound variables.
struct SEngineSettings {
  bool s_stop_engine;
  char v_resolutin[256];
  int32_t v_bpp;
  bool v_fullscreen;
  int32_t v_frequency;
  float v_brightness;
  bool v_vsync;
  bool r_cast_shadows;
  bool r_show_octree_nodes;
  bool r_show_faces_edges;
  bool r_show_faces_normals;
  float r_texture_anisotropy;
  bool c_invert_mouse;
  bool c_smooth_mouse;
  float c_mouse_sensitivity;
  int32_t sc_take_screenshot_format;
  float t_engine_speed;
  char sc_movie_codec[256];  // the movie encoder's name
};

// The indexes of the engine's commands that other parts consume every frame,
// found once when they are registered.
struct SEngineCommands {
  int resetConfig = -1;
  int changeVideoMode = -1;
  int takeScreenshot = -1;
  int takeScreenshotIgf = -1;
  int takeScreenshotTga = -1;
  int takeScreenshotJpg = -1;
  int startMovieRecord = -1;
  int stopMovieRecord = -1;
  int exit = -1;
};

class CConfigManager {
 public:
  static constexpr int kCapacity = 512;
  static constexpr int kIndexSlots = 2048;
  static constexpr int kEngineEntries = 27;

  CConfigManager() = default;
  ~CConfigManager() = default;
  CConfigManager(const CConfigManager&) = delete;
  CConfigManager& operator=(const CConfigManager&) = delete;

  // Sets the file path ("<folder>\<name>.ini", or "<name>.ini" without a
  // folder), takes the entry block and the name index from the memory manager
  // and registers the engine's variables and commands with their defaults.
  void Initialise(CMessageManager* messages, CMemoryManager* memory, CFileManager* files,
                  const char* configFolder, const char* name);

  // Registers one entry and gives it its default. A String is bound to a
  // character buffer of valueCapacity characters (terminator included); values
  // longer than the buffer are cut. A full registry, a name already registered,
  // a variable without a field or a String without a capacity is the error
  // "Failed to create config command" and nothing is registered.
  // Returns the entry's index or -1.
  int CreateCommand(const char* name, ConfigType type, bool readOnly, bool saved, void* value,
                    const char* defaultText, int32_t valueCapacity = 0);

  // Index of the entry of that name (ignoring case) or -1.
  int FindIndex(const char* name) const;

  // Parses and applies one line: "name value", squeezed of repeated blanks.
  SExecuteResult ExecuteLine(const char* text);

  // Gives the entry its default value; a command becomes idle.
  void ResetToDefault(const char* name);
  // ResetToDefault for every entry that is not read-only, in registration order.
  void ResetAll();

  // The value as text ("%d", "%0.4f", "%d" for 0/1, "%s"); empty for a command
  // or an unknown name. The text lives in one buffer of the manager that the
  // next call overwrites.
  const char* GetValueText(const char* name);

  // True while a command is not triggered (and for an unknown name); false for
  // a variable.
  bool IsIdle(const char* name) const;
  // Triggers (false) or consumes (true) a command. Returns the index or -1.
  int SetIdle(const char* name, bool idle);
  // The same by the index CreateCommand returned; an index outside the
  // registry is an unknown name.
  bool IsIdleAt(int index) const;
  void SetIdleAt(int index, bool idle);
  // The engine's commands, registered by Initialise.
  const SEngineCommands& GetCommands() const { return m_commands; }

  // Resets every writable value, then applies the lines of the configuration
  // file; a file that is missing or unreadable leaves the defaults, silently.
  void LoadFile();
  // Applies the lines of an open file until its end.
  void ReadLines(CFile& file);
  // Writes "name value" for every saved, writable variable. A failure is
  // reported as an error; returns false then.
  bool SaveFile();

  SEngineSettings& GetSettings() { return m_settings; }
  const SEngineSettings& GetSettings() const { return m_settings; }

  // The configuration file's path.
  const char* GetPath() const { return m_path; }
  // Points the manager at another configuration file; false (and unchanged)
  // when the path does not fit its 256-character buffer.
  bool SetPath(const char* path);

  // Read access for tools.
  int GetCount() const { return m_count; }
  const SConfigCommand* GetEntry(int index) const;

  // Gives back the entry block and the name index; harmless when never initialised.
  void Release();

 private:
  void RegisterEngineEntries();
  void SetFromText(SConfigCommand& entry, const char* text);
  const char* ValueText(const SConfigCommand& entry);
  SConfigCommand* Lookup(const char* name);
  const SConfigCommand* Lookup(const char* name) const;

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  SEngineCommands m_commands;
  CFileManager* m_files = nullptr;
  char m_path[256] = {0};
  int32_t m_count = 0;
  SConfigCommand* m_entries = nullptr;
  CHashTable m_index;
  SEngineSettings m_settings{};
  char m_valueText[256] = {0};
};

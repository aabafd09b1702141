/*
 * Keeps a table of named console variables and commands, binds each variable to a field in memory,
 * and moves values between those fields and text. Initialise has to come first: it allocates the
 * table and registers the engine's entries, whose names go into the index used by later lookups.
 * Console lines and lines of the configuration file share one path, through ExecuteLine and
 * SetFromText into the bound field, and ValueText turns a field back into text for queries and for
 * SaveFile. Commands carry no value: ExecuteLine clears their idle flag, and the code that carries
 * them out polls the flag and sets it again.
 */
#include "engine/console/ConfigManager.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/File.h"
#include "engine/resources/FileManager.h"

namespace {

constexpr int kTextLimit = 255;  // characters a 256-character buffer holds

bool IsSpace(char c) {
  // std::isspace is undefined for negative values other than EOF, which a signed char above 127
  // would give; hence the cast.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Copies at most limit characters and terminates the copy.
void CopyCut(char* destination, const char* source, int limit) {
  // The destination needs limit + 1 characters for the terminator. A null source gives an empty
  // text.
  int i = 0;
  if (source)
    for (; i < limit && source[i]; ++i) destination[i] = source[i];
  destination[i] = 0;
}

// atoi, with numbers beyond the range of an int32 taking the nearest value.
int32_t TextToInt(const char* text) {
  // Text without a leading number gives 0, and "12abc" gives 12. Where long has 64 bits the
  // comparisons do the limiting, so 3000000000 becomes 2147483647; where it has 32, strtol already
  // stops at the same bounds.
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// atof stored as a float, with finite numbers beyond the float range taking
// the nearest value a float holds.
float TextToFloat(const char* text) {
  // Converting a finite double outside the float range is undefined, so 1e39 is first lowered to
  // FLT_MAX. Infinity and NaN, which strtod also accepts as words, pass unchanged.
  double value = std::strtod(text, nullptr);
  if (std::isfinite(value)) {
    if (value > FLT_MAX) value = FLT_MAX;
    if (value < -FLT_MAX) value = -FLT_MAX;
  }
  return static_cast<float>(value);
}

}  // namespace

void CConfigManager::Initialise(CMessageManager* messages, CMemoryManager* memory, CFileManager* files,
                                const char* configFolder, const char* name) {
  // Runs before m_memory is replaced, so that a repeated Initialise returns the old table to the
  // manager that allocated it.
  Release();
  m_messages = messages;
  m_memory = memory;
  m_files = files;

  m_path[0] = 0;
  char path[1024];
  // Stays -1 without a name, which leads to the error branch. The path is then left empty, as it
  // is when longer than 255 characters: LoadFile stops at the defaults and SaveFile returns false.
  int length = -1;
  if (name) {
    if (configFolder && configFolder[0])
      length = std::snprintf(path, sizeof path, "%s\\%s.ini", configFolder, name);
    else
      length = std::snprintf(path, sizeof path, "%s.ini", name);
  }
  if (length >= 0 && length <= kTextLimit)
    CopyCut(m_path, path, kTextLimit);
  else if (m_messages)
    m_messages->Error("Failed to set the configuration file path, it is longer than %d characters",
                      kTextLimit);

  m_index.Initialise(messages, memory, kIndexSlots);
  m_entries = static_cast<SConfigCommand*>(
      memory->Allocate(static_cast<int32_t>(sizeof(SConfigCommand)) * kCapacity, false));
  std::memset(static_cast<void*>(m_entries), 0, sizeof(SConfigCommand) * kCapacity);
  m_count = 0;
  // The fields are cleared before registration, because registering an entry writes its default
  // text into the bound field.
  m_settings = SEngineSettings{};
  RegisterEngineEntries();
}

void CConfigManager::RegisterEngineEntries() {
  using T = ConfigType;
  // The entries keep the addresses of these fields, so this object must not move while the table
  // is in use.
  SEngineSettings& s = m_settings;
  // A command's index is kept in m_commands, so that code polling it each frame can use IsIdleAt
  // without a search by name.
  m_commands.resetConfig = CreateCommand("reset_config", T::Command, false, false, nullptr, "");
  // Being read-only, this variable is refused by ExecuteLine, skipped by ResetAll and left out of
  // the saved file. It changes when code writes the field or calls ResetToDefault.
  CreateCommand("s_stop_engine", T::Bool, true, false, &s.s_stop_engine, "0");
  // For a String entry the capacity is the whole buffer including the terminator; SetFromText
  // stores one character less. The name is also the key in the configuration file, so renaming an
  // entry makes its saved line end as NotRegistered.
  CreateCommand("v_resolutin", T::String, false, true, s.v_resolutin, "800x600",
                static_cast<int32_t>(sizeof s.v_resolutin));
  CreateCommand("v_bpp", T::Int, false, true, &s.v_bpp, "32");
  CreateCommand("v_fullscreen", T::Bool, false, true, &s.v_fullscreen, "1");
  CreateCommand("v_frequency", T::Int, false, true, &s.v_frequency, "85");
  CreateCommand("v_brightness", T::Float, false, true, &s.v_brightness, "0.1");
  CreateCommand("v_vsync", T::Bool, false, true, &s.v_vsync, "1");
  m_commands.changeVideoMode = CreateCommand("change_video_mode", T::Command, false, false, nullptr, "");
  CreateCommand("r_cast_shadows", T::Bool, false, true, &s.r_cast_shadows, "1");
  CreateCommand("r_show_octree_nodes", T::Bool, false, true, &s.r_show_octree_nodes, "0");
  CreateCommand("r_show_faces_edges", T::Bool, false, true, &s.r_show_faces_edges, "0");
  CreateCommand("r_show_faces_normals", T::Bool, false, true, &s.r_show_faces_normals, "0");
  CreateCommand("r_texture_anisotropy", T::Float, false, true, &s.r_texture_anisotropy, "1.0");
  CreateCommand("c_invert_mouse", T::Bool, false, true, &s.c_invert_mouse, "0");
  CreateCommand("c_smooth_mouse", T::Bool, false, true, &s.c_smooth_mouse, "1");
  CreateCommand("c_mouse_sensitivity", T::Float, false, true, &s.c_mouse_sensitivity, "0.01");
  m_commands.takeScreenshot = CreateCommand("sc_take_screenshot", T::Command, false, false, nullptr, "");
  m_commands.takeScreenshotIgf =
      CreateCommand("sc_take_screenshot_igf", T::Command, false, false, nullptr, "");
  m_commands.takeScreenshotTga =
      CreateCommand("sc_take_screenshot_tga", T::Command, false, false, nullptr, "");
  m_commands.takeScreenshotJpg =
      CreateCommand("sc_take_screenshot_jpg", T::Command, false, false, nullptr, "");
  // The default 1 is CScreenCapture::Tga_. No range is enforced here; CScreenCapture::Update
  // clamps the value to 0 ... 2.
  CreateCommand("sc_take_screenshot_format", T::Int, false, true, &s.sc_take_screenshot_format, "1");
  m_commands.startMovieRecord = CreateCommand("sc_start_movie_record", T::Command, false, false, nullptr, "");
  m_commands.stopMovieRecord = CreateCommand("sc_stop_movie_record", T::Command, false, false, nullptr, "");
  // Neither read-only nor saved: a console line can change the speed, but SaveFile does not carry
  // the change to the next start.
  CreateCommand("t_engine_speed", T::Float, false, false, &s.t_engine_speed, "1.0");
  m_commands.exit = CreateCommand("exit", T::Command, false, false, nullptr, "");
  CreateCommand("sc_movie_codec", T::String, false, true, s.sc_movie_codec, "mjpeg",
                static_cast<int32_t>(sizeof s.sc_movie_codec));
}

int CConfigManager::CreateCommand(const char* name, ConfigType type, bool readOnly, bool saved, void* value,
                                  const char* defaultText, int32_t valueCapacity) {
  // Preconditions of an entry: a table with room, a new and non-empty name, a field for everything
  // but a command, and a buffer size for a String. A refused entry returns -1, which IsIdleAt
  // treats as idle, so a command that failed to register does not fire.
  const bool knownType = type == ConfigType::Int || type == ConfigType::Float || type == ConfigType::Bool ||
                         type == ConfigType::String || type == ConfigType::Command;
  const bool bound = type == ConfigType::Command || value != nullptr;
  const bool sized = type != ConfigType::String || valueCapacity > 0;
  if (!m_entries || m_count >= kCapacity || !name || !name[0] || !knownType || !bound || !sized ||
      FindIndex(name) >= 0) {
    if (m_messages) m_messages->Error("Failed to create config command");
    return -1;
  }

  const int index = m_count;
  SConfigCommand& entry = m_entries[index];
  CopyCut(entry.name, name, kTextLimit);
  CopyCut(entry.defaultText, defaultText, kTextLimit);
  entry.type = type;
  entry.readOnly = readOnly;
  entry.saved = saved;
  entry.value = type == ConfigType::Command ? nullptr : value;
  entry.valueCapacity = type == ConfigType::String ? valueCapacity : 0;
  entry.idle = type == ConfigType::Command;
  m_index.Insert(entry.name, index);
  m_count += 1;
  // Reset through the entry itself, so that the field holds its default even
  // when a full name index could not take the name.
  SetFromText(entry, entry.defaultText);
  entry.idle = type == ConfigType::Command;
  return index;
}

int CConfigManager::FindIndex(const char* name) const {
  if (!m_entries || !name) return -1;
  const int32_t index = m_index.Find(name);
  // An index outside the registered entries is turned into -1, so callers need to test only for a
  // negative result.
  return (index >= 0 && index < m_count) ? index : -1;
}

SConfigCommand* CConfigManager::Lookup(const char* name) {
  const int index = FindIndex(name);
  // The table is allocated once at full capacity and does not grow, so this pointer holds until
  // Release.
  return index >= 0 ? &m_entries[index] : nullptr;
}

const SConfigCommand* CConfigManager::Lookup(const char* name) const {
  const int index = FindIndex(name);
  return index >= 0 ? &m_entries[index] : nullptr;
}

const SConfigCommand* CConfigManager::GetEntry(int index) const {
  return (m_entries && index >= 0 && index < m_count) ? &m_entries[index] : nullptr;
}

void CConfigManager::SetFromText(SConfigCommand& entry, const char* text) {
  switch (entry.type) {
    case ConfigType::Int:
      *static_cast<int32_t*>(entry.value) = TextToInt(text);
      break;
    case ConfigType::Float:
      *static_cast<float*>(entry.value) = TextToFloat(text);
      break;
    // Only a number above zero is true: "2" gives true, while "0", "-1" and the word "true" give
    // false, the last because TextToInt finds no digits.
    case ConfigType::Bool:
      *static_cast<bool*>(entry.value) = TextToInt(text) > 0;
      break;
    case ConfigType::String:
      // Never past the bound buffer: a longer value is cut.
      CopyCut(static_cast<char*>(entry.value), text, entry.valueCapacity - 1);
      break;
    case ConfigType::Command:
      break;
  }
}

// Unlike ResetAll, this also resets a read-only entry. A command that was triggered but not yet
// taken becomes idle again, so the request is dropped.
void CConfigManager::ResetToDefault(const char* name) {
  SConfigCommand* entry = Lookup(name);
  if (!entry) return;
  SetFromText(*entry, entry->defaultText);
  entry->idle = entry->type == ConfigType::Command;
}

void CConfigManager::ResetAll() {
  for (int i = 0; i < m_count; ++i) {
    SConfigCommand& entry = m_entries[i];
    if (entry.readOnly) continue;
    SetFromText(entry, entry.defaultText);
    entry.idle = entry.type == ConfigType::Command;
  }
}

SExecuteResult CConfigManager::ExecuteLine(const char* text) {
  SExecuteResult result{};
  result.code = SExecuteResult::EmptyLine;
  if (!text) return result;

  // Squeeze: drop every white-space character that stands at the start or
  // follows another one.
  char line[256];
  int length = 0;
  // Starting as if a space came before drops leading white space: "  v_bpp   16" becomes "v_bpp
  // 16". Input beyond 255 characters is ignored.
  bool previousSpace = true;
  for (const char* p = text; *p && length < kTextLimit; ++p) {
    const bool space = IsSpace(*p);
    if (!(space && previousSpace)) line[length++] = *p;
    previousSpace = space;
  }
  line[length] = 0;
  if (length == 0) return result;

  // Name: white space and backslashes before it are skipped, the first one
  // after it ends it.
  int i = 0;
  int nameLength = 0;
  for (; i < length; ++i) {
    const char c = line[i];
    if (IsSpace(c) || c == '\\') {
      if (nameLength > 0) break;
      continue;
    }
    // The name can be as long as the squeezed line, so result.name needs room for 255 characters
    // and a terminator. A line of backslashes leaves it empty and ends as NotRegistered, since
    // CreateCommand refuses empty names.
    result.name[nameLength++] = c;
  }
  result.name[nameLength] = 0;

  SConfigCommand* entry = Lookup(result.name);
  if (!entry) {
    result.code = SExecuteResult::NotRegistered;
    return result;
  }
  if (entry->type == ConfigType::Command) {
    // The command is only marked here; its owner acts when it next polls the flag. The rest of the
    // line is ignored. A command name in the configuration file triggers it in the same way.
    entry->idle = false;
    result.code = SExecuteResult::Done;
    return result;
  }

  // Value: one word. White space and a backslash followed by a second one are
  // separators: skipped before the word, ending it after.
  char value[256];
  int valueLength = 0;
  for (; i < length; ++i) {
    const char c = line[i];
    // A single backslash belongs to the value, so a\b is kept whole, while a\\b ends after the a.
    // Before the word, \\share loses its first backslash and yields \share.
    const bool separator = IsSpace(c) || (c == '\\' && i + 1 < length && line[i + 1] == '\\');
    if (separator) {
      if (valueLength > 0) break;
      continue;
    }
    value[valueLength++] = c;
  }
  value[valueLength] = 0;

  // Tested before the read-only flag, so a bare variable name gives NoValue for both kinds of
  // variable and changes nothing.
  if (valueLength == 0) {
    result.code = SExecuteResult::NoValue;
    return result;
  }
  if (entry->readOnly) {
    result.code = SExecuteResult::ReadOnly;
    return result;
  }
  SetFromText(*entry, value);
  result.code = SExecuteResult::Done;
  return result;
}

// The text lives in one buffer shared by later calls, SaveFile included, so a caller that needs it
// longer must copy it. An unknown name gives an empty text.
const char* CConfigManager::GetValueText(const char* name) {
  const SConfigCommand* entry = Lookup(name);
  if (!entry) {
    m_valueText[0] = 0;
    return m_valueText;
  }
  return ValueText(*entry);
}

const char* CConfigManager::ValueText(const SConfigCommand& entry) {
  m_valueText[0] = 0;
  switch (entry.type) {
    case ConfigType::Int:
      std::snprintf(m_valueText, sizeof m_valueText, "%d", *static_cast<const int32_t*>(entry.value));
      break;
    case ConfigType::Float:
      // Four decimals are what survives a save and reload: 0.01 is written as 0.0100.
      std::snprintf(m_valueText, sizeof m_valueText, "%0.4f",
                    static_cast<double>(*static_cast<const float*>(entry.value)));
      break;
    case ConfigType::Bool:
      // Written as 1 or 0, which SetFromText reads back as the same state.
      std::snprintf(m_valueText, sizeof m_valueText, "%d", *static_cast<const bool*>(entry.value) ? 1 : 0);
      break;
    case ConfigType::String: {
      // The buffer may have been filled directly: read no further than its size.
      const char* buffer = static_cast<const char*>(entry.value);
      int used = 0;
      while (used < entry.valueCapacity && used < kTextLimit && buffer[used]) ++used;
      std::memcpy(m_valueText, buffer, static_cast<size_t>(used));
      m_valueText[used] = 0;
      break;
    }
    case ConfigType::Command:
      break;
  }
  return m_valueText;
}

bool CConfigManager::IsIdle(const char* name) const {
  const SConfigCommand* entry = Lookup(name);
  return entry ? entry->idle : true;
}

bool CConfigManager::IsIdleAt(int index) const {
  // An index outside the table counts as idle, so polling a command that does not exist starts
  // nothing.
  return m_entries && index >= 0 && index < m_count ? m_entries[index].idle : true;
}

void CConfigManager::SetIdleAt(int index, bool idle) {
  if (!m_entries || index < 0 || index >= m_count) return;
  SConfigCommand& entry = m_entries[index];
  if (entry.type == ConfigType::Command) entry.idle = idle;
}

int CConfigManager::SetIdle(const char* name, bool idle) {
  const int index = FindIndex(name);
  if (index < 0) return -1;
  SConfigCommand& entry = m_entries[index];
  // A variable's flag is left alone, yet its index is still returned; -1 means only that the name
  // is unknown.
  if (entry.type == ConfigType::Command) entry.idle = idle;
  return index;
}

bool CConfigManager::SetPath(const char* path) {
  // A refused path leaves the previous one in force.
  if (!path || std::strlen(path) > static_cast<size_t>(kTextLimit)) return false;
  CopyCut(m_path, path, kTextLimit);
  return true;
}

void CConfigManager::ReadLines(CFile& file) {
  while (file.IsOpen() && !file.IsAtEnd()) {
    const int32_t before = file.GetPosition();
    // The result is ignored on purpose of the loop: an empty, unknown or read-only line is passed
    // over and reading goes on with the next.
    ExecuteLine(file.ReadLine());
    if (file.GetPosition() == before) break;  // a reader that cannot move on ends the file
  }
}

void CConfigManager::LoadFile() {
  if (!m_entries) return;
  // Entries the file does not mention thus hold their defaults instead of earlier values, even
  // when there is no file to read. Pending commands are cancelled as well.
  ResetAll();
  if (!m_files || !m_path[0]) return;
  CFile file;
  try {
    if (m_files->OpenFile(file, m_path, CFileCore::kModeRead, true)) ReadLines(file);
  } catch (const SFileErrorExceptionStruct&) {
    // A missing or unreadable file keeps the values read so far, silently.
  }
  file.Close();
}

bool CConfigManager::SaveFile() {
  if (!m_entries || !m_files || !m_path[0]) return false;
  CFile file;
  bool written = false;
  try {
    if (m_files->OpenFile(file, m_path, CFileCore::kModeWriteText, true)) {
      written = true;
      for (int i = 0; i < m_count && written; ++i) {
        const SConfigCommand& entry = m_entries[i];
        // A read-only line would be refused when read back, and a command's name would trigger it
        // at the next load.
        if (!entry.saved || entry.readOnly || entry.type == ConfigType::Command) continue;
        // The longest line needs 255 characters of name, a space, 255 of value, a line break and
        // the terminator: 513.
        char line[520];
        std::snprintf(line, sizeof line, "%s %s\n", entry.name, ValueText(entry));
        // The first failed write ends the loop and makes the whole save report false.
        written = file.WriteText(line);
      }
    }
  } catch (const SFileErrorExceptionStruct& error) {
    if (m_messages) m_messages->Error("%s", error.message);
    written = false;
  }
  // A full disk may show only when the file is flushed at its close.
  return file.Close() && written;
}

void CConfigManager::Release() {
  // A second call finds no table and frees nothing, so Initialise can call this on a new object.
  if (m_entries && m_memory) m_memory->Free(m_entries);
  m_entries = nullptr;
  m_index.Release();
  m_count = 0;
  // The stored indices refer to the freed table and go with it. m_settings is not touched, so the
  // last values stay readable.
  m_commands = SEngineCommands{};
}

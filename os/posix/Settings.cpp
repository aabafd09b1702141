// The settings store as INI files, the XDG autostart entries, the machine id
// and whole-file saves.
#include "os/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "os/AtomicFile.h"
#include "os/Environment.h"
#include "os/InputFile.h"
#include "os/Paths.h"

namespace os {

namespace {

char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

bool HoldsLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A settings file is small; anything far larger is not one.
constexpr size_t kMaxSettingsBytes = 1 << 20;

// The whole file; false for a missing one, one that is not a regular file
// (never waited on) and one too large to be a settings file.
bool ReadText(const std::string& path, std::string& text) {
  text.clear();
  std::FILE* in = OpenInputFile(path);
  if (!in) return false;
  char chunk[4096];
  size_t n;
  while (text.size() <= kMaxSettingsBytes && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
    text.append(chunk, n);
  const bool whole = !std::ferror(in) && text.size() <= kMaxSettingsBytes;
  std::fclose(in);
  if (!whole) text.clear();
  return whole;
}

// The folder of a file, made when missing.
bool MakeFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 || MakeFolderPath(path.substr(0, slash));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The section name of a line "[name]", or false when the line is none.
bool SectionOf(const std::string& line, std::string& name) {
  const std::string trimmed = Trim(line);
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
  name = trimmed.substr(1, trimmed.size() - 2);
  return true;
}

// The name and value of a line "name=value", or false when the line is none.
bool EntryOf(const std::string& line, std::string& name, std::string& value) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  name = Trim(line.substr(0, equals));
  value = line.substr(equals + 1);
  if (!value.empty() && value.back() == '\r') value.pop_back();
  return !name.empty();
}

const char* HiveName(EHive hive) {
  return hive == EHive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// A value of a desktop entry's Exec line for one program path: quoted when it
// holds characters the desktop entry rules reserve; '%' doubled always.
std::string ExecArgument(const std::string& program) {
  std::string escaped;
  bool quote = false;
  for (char c : program) {
    if (c == '%') {
      escaped += "%%";
      continue;
    }
    if (std::string(" \t'><~|&;$*?#()`\"\\").find(c) != std::string::npos) quote = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') escaped += '\\';
    escaped += c;
  }
  // A backslash inside a desktop entry's string value is escaped once more.
  std::string value;
  const std::string argument = quote ? "\"" + escaped + "\"" : escaped;
  for (char c : argument) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

// The whole new content of a settings or autostart file, its folder made
// when missing; a failed save leaves the old file.
bool Save(const std::string& path, const std::string& text) {
  if (!MakeFolderOf(path)) return false;
  std::string error;
  return WriteFileAtomically(path, text.data(), text.size(), error);
}

}  // namespace

std::string ConfigHome() {
  std::string home = EnvironmentVariable("XDG_CONFIG_HOME");
  if (home.empty() || home[0] != '/') home = HomeFolder() + "/.config";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

std::string SettingsFilePath(const std::string& app, EHive hive) {
  return ConfigHome() + "/" + app + "/" + HiveName(hive) + ".ini";
}

bool ReadSetting(const std::string& app, EHive hive, const std::string& key, const std::string& name,
                 std::string& value) {
  std::string text;
  if (!ReadText(SettingsFilePath(app, hive), text)) return false;
  bool inKey = false;
  for (const std::string& line : SplitLines(text)) {
    std::string section, entryName, entryValue;
    if (SectionOf(line, section)) {
      inKey = SameIgnoringCase(section, key);
    } else if (inKey && EntryOf(line, entryName, entryValue) && SameIgnoringCase(entryName, name)) {
      value = entryValue;
      return true;
    }
  }
  return false;
}

bool WriteSetting(const std::string& app, EHive hive, const std::string& key, const std::string& name,
                  const std::string& value) {
  if (key.empty() || name.empty() || HoldsLineBreak(key) || HoldsLineBreak(name) || HoldsLineBreak(value) ||
      name.find('=') != std::string::npos || key.find(']') != std::string::npos)
    return false;
  const std::string path = SettingsFilePath(app, hive);
  // Several programs change the same file: each change holds its lock from
  // the reading to the save, so none is lost. A file that exists but cannot
  // be read is not replaced.
  std::string text, error;
  CFileLock lock;
  if (!MakeFolderOf(path) || !lock.Lock(path, error)) return false;
  if (!ReadText(path, text) && PathExists(path)) return false;
  std::vector<std::string> lines = SplitLines(text);

  const std::string entry = name + "=" + value;
  // The key's section, and in it the value's line or the place after the
  // section's last line that is not empty.
  size_t section = lines.size();
  for (size_t i = 0; i < lines.size() && section == lines.size(); ++i) {
    std::string sectionName;
    if (SectionOf(lines[i], sectionName) && SameIgnoringCase(sectionName, key)) section = i;
  }
  if (section == lines.size()) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + key + "]");
    lines.push_back(entry);
  } else {
    size_t insertAt = section + 1;
    bool replaced = false;
    for (size_t i = section + 1; i < lines.size(); ++i) {
      std::string sectionName, entryName, entryValue;
      if (SectionOf(lines[i], sectionName)) break;
      if (EntryOf(lines[i], entryName, entryValue) && SameIgnoringCase(entryName, name)) {
        lines[i] = entryName + "=" + value;  // the name keeps its spelling
        replaced = true;
        break;
      }
      if (!Trim(lines[i]).empty()) insertAt = i + 1;
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return Save(path, out);
}

std::string AutostartPath(const std::string& entry) {
  return ConfigHome() + "/autostart/" + entry + ".desktop";
}

std::string ReadAutostart(const std::string& entry) {
  std::string text;
  if (!ReadText(AutostartPath(entry), text)) return {};
  bool inGroup = false;
  std::string exec;
  bool hidden = false;
  for (const std::string& line : SplitLines(text)) {
    std::string section, name, value;
    if (SectionOf(line, section)) {
      inGroup = section == "Desktop Entry";
    } else if (inGroup && EntryOf(line, name, value)) {
      if (name == "Exec") exec = Trim(value);
      if (name == "Hidden") hidden = Trim(value) == "true";
    }
  }
  return hidden ? std::string() : exec;
}

bool WriteAutostart(const std::string& entry, const std::string& displayName, const std::string& program) {
  for (char c : program + displayName)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  std::string text = "[Desktop Entry]\nType=Application\nName=" + displayName + "\n";
  text += "Exec=" + (program.empty() ? std::string() : ExecArgument(program)) + "\n";
  text += program.empty() ? "Hidden=true\n" : "Hidden=false\n";
  text += "X-GNOME-Autostart-enabled=" + std::string(program.empty() ? "false" : "true") + "\n";
  return Save(AutostartPath(entry), text);
}

std::string MachineGuidFromFile(const std::string& path) {
  std::string text;
  if (!ReadText(path, text)) return {};
  std::string digits;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == ' ') continue;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return {};
    digits += (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (digits.size() != 32) return {};
  return "{" + digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
         digits.substr(16, 4) + "-" + digits.substr(20, 12) + "}";
}

std::string MachineGuid() {
  std::string guid = MachineGuidFromFile("/etc/machine-id");
  if (guid.empty()) guid = MachineGuidFromFile("/var/lib/dbus/machine-id");
  return guid;
}

}  // namespace os

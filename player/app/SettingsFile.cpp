#include "player/app/SettingsFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "os/AtomicFile.h"
#include "os/InputFile.h"
#include "os/Paths.h"
#include "shared/base/Text.h"

char g_resolutionNames[kResolutionCount][256] = {};
SWallpaperSettings g_wallpaperSettings = {};
SScreensaverSettings g_screensaverSettings = {};

namespace {

constexpr const char* kResolutionNames[kResolutionCount] = {
    "320x240", "400x300", "512x384", "640x480", "800x600", "1024x768", "1280x1024", "1600x1200", "2048x1536"};

// The configuration lines of the wallpaper record, in the order written.
constexpr const char* kWallpaperLines[] = {"g_mute", "g_play_original_soundtrack", "g_user_soundtrack_path"};
// A configuration file is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxConfigurationBytes = 1 << 20;

// A path is written into a configuration line only when it cannot end that
// line early: one holding a line feed or any other control character would
// add lines of its own, and is written as empty instead.
bool IsSafeLineValue(const char* text) {
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
    if (*c < 32 || *c == 127) return false;
  return true;
}

// The path of a record: always terminated inside its buffer, empty when unsafe.
void SanitisePath(char (&path)[256]) {
  path[255] = 0;
  if (!IsSafeLineValue(path)) std::memset(path, 0, sizeof path);
}

const char* PathForLine(const char (&path)[256]) {
  // The record may come from anywhere: never read past its buffer.
  if (!std::memchr(path, 0, sizeof path)) return "";
  return IsSafeLineValue(path) ? path : "";
}

bool WriteRecord(const std::string& path, const void* record, size_t size) {
  std::string error;
  if (os::WriteFileAtomically(path, record, size, error)) return true;
  std::fprintf(stderr, "Failed to write the settings file %s: %s\n", path.c_str(), error.c_str());
  return false;
}

// Formats one line into a 256-character buffer (cut at 255 characters) and
// writes it as it stands.
bool WriteLine(os::CAtomicFile& file, const char* format, ...) OV_PRINTF(2, 3);
bool WriteLine(os::CAtomicFile& file, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length < 0) {
    file.MarkFailed();
    return false;
  }
  return file.Write(line, std::strlen(line));
}

bool OpenConfiguration(os::CAtomicFile& file, const std::string& path) {
  std::string error;
  if (file.Open(path, error)) return true;
  std::fprintf(stderr, "Failed to write the configuration file %s: %s\n", path.c_str(), error.c_str());
  return false;
}

bool CommitConfiguration(os::CAtomicFile& file) {
  std::string error;
  if (file.Commit(error)) return true;
  std::fprintf(stderr, "Failed to write the configuration file %s: %s\n", file.Path().c_str(), error.c_str());
  return false;
}

void WriteWallpaperLines(os::CAtomicFile& file, const SWallpaperSettings& settings) {
  WriteLine(file, "%s %d\n", kWallpaperLines[0], settings.mute);
  WriteLine(file, "%s %d\n", kWallpaperLines[1], settings.playOriginal);
  WriteLine(file, "%s %s\n", kWallpaperLines[2], PathForLine(settings.userSoundtrackPath));
}

// True when the line sets one of the wallpaper record's own variables.
bool IsWallpaperLine(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const size_t end = line.find_first_of(" \t\r", start);
  const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (const char* name : kWallpaperLines)
    if (ascii::EqualsIgnoreCase(word, name)) return true;
  return false;
}

// The record is written anew, and in the configuration file only the record's
// own lines are set again: the engine's variables (video, mouse, renderer) the
// user chose stay as they were. A configuration file that exists but cannot be
// read is left alone.
bool RepairSettings(const SWallpaperSettings& settings, const SSettingsFiles& files) {
  if (!WriteRecord(files.record, &settings, sizeof settings)) return false;
  std::string kept;
  if (os::PathExists(files.configuration)) {
    std::FILE* old = os::OpenInputFile(files.configuration);
    if (!old) return false;
    std::string text;
    char chunk[4096];
    size_t n;
    while (text.size() <= kMaxConfigurationBytes && (n = std::fread(chunk, 1, sizeof chunk, old)) > 0)
      text.append(chunk, n);
    const bool readWhole = !std::ferror(old) && text.size() <= kMaxConfigurationBytes;
    std::fclose(old);
    if (!readWhole) return false;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (!IsWallpaperLine(line)) kept += line + "\n";
      start = end + 1;
    }
  }
  os::CAtomicFile file;
  if (!OpenConfiguration(file, files.configuration)) return false;
  file.Write(kept.data(), kept.size());
  WriteWallpaperLines(file, settings);
  return CommitConfiguration(file);
}

}  // namespace

void FillResolutionNames(char (&names)[kResolutionCount][256]) {
  for (int i = 0; i < kResolutionCount; ++i)
    std::snprintf(names[i], sizeof names[i], "%s", kResolutionNames[i]);
}

SSettingsFiles SSettingsFiles::ForProgram() {
  return SSettingsFiles{os::ProgramPathWithExtension("dat"), os::ProgramPathWithExtension("ini")};
}

bool ReadSettings(SWallpaperSettings& settings, const SSettingsFiles& files) {
  std::FILE* file = os::OpenInputFile(files.record);
  if (file) {
    SWallpaperSettings read{};
    const size_t count = std::fread(&read, 1, sizeof read, file);
    std::fclose(file);
    if (count == sizeof read) {
      SanitisePath(read.userSoundtrackPath);
      settings = read;
      return true;
    }
    std::fprintf(stderr, "Failed to read the settings file %s, using the default settings\n",
                 files.record.c_str());
  }
  settings = SWallpaperSettings{};
  settings.mute = 0;
  settings.playOriginal = 1;
  RepairSettings(settings, files);
  return false;
}

bool WriteWallpaperSettings(const SWallpaperSettings& settings, const SSettingsFiles& files) {
  if (!WriteRecord(files.record, &settings, sizeof settings)) return false;
  os::CAtomicFile file;
  if (!OpenConfiguration(file, files.configuration)) return false;
  WriteWallpaperLines(file, settings);
  return CommitConfiguration(file);
}

bool WriteScreensaverSettings(const SScreensaverSettings& settings,
                              const char (&names)[kResolutionCount][256], const SSettingsFiles& files) {
  if (!WriteRecord(files.record, &settings, sizeof settings)) return false;
  os::CAtomicFile file;
  if (!OpenConfiguration(file, files.configuration)) return false;
  // An index outside the table names the default resolution rather than
  // whatever lies behind the table.
  const int resolution = settings.resolution >= 0 && settings.resolution < kResolutionCount
                             ? settings.resolution
                             : kDefaultResolution;
  WriteLine(file, "v_resolutin %s\n", PathForLine(names[resolution]));
  WriteLine(file, "%s", settings.colourDepth == 1 ? "v_bpp 32\n" : "v_bpp 16\n");
  WriteLine(file, "g_mute %d\n", settings.mute);
  WriteLine(file, "g_play_original_soundtrack %d\n", settings.playOriginal);
  WriteLine(file, "g_user_soundtrack_path %s\n", PathForLine(settings.userSoundtrackPath));
  WriteLine(file, "g_screensaver_exist_on %d", settings.exitOn);
  return CommitConfiguration(file);
}

bool ReadSettings() {
  return ReadSettings(g_wallpaperSettings, SSettingsFiles::ForProgram());
}

bool WriteWallpaperSettings() {
  return WriteWallpaperSettings(g_wallpaperSettings, SSettingsFiles::ForProgram());
}

bool WriteScreensaverSettings() {
  return WriteScreensaverSettings(g_screensaverSettings, g_resolutionNames, SSettingsFiles::ForProgram());
}

#include "player/app/SettingsFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "os/AtomicFile.h"
#include "os/Paths.h"

char g_resolutionNames[kResolutionCount][256] = {};
SWallpaperSettings g_wallpaperSettings = {};
SScreensaverSettings g_screensaverSettings = {};

namespace {

constexpr const char* kResolutionNames[kResolutionCount] = {
    "320x240", "400x300", "512x384", "640x480", "800x600", "1024x768", "1280x1024", "1600x1200", "2048x1536"};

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

}  // namespace

void FillResolutionNames(char (&names)[kResolutionCount][256]) {
  for (int i = 0; i < kResolutionCount; ++i)
    std::snprintf(names[i], sizeof names[i], "%s", kResolutionNames[i]);
}

SSettingsFiles SSettingsFiles::ForProgram() {
  return SSettingsFiles{os::ProgramPathWithExtension("dat"), os::ProgramPathWithExtension("ini")};
}

bool ReadSettings(SWallpaperSettings& settings, const SSettingsFiles& files) {
  std::FILE* file = std::fopen(files.record.c_str(), "rb");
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
  WriteWallpaperSettings(settings, files);
  return false;
}

bool WriteWallpaperSettings(const SWallpaperSettings& settings, const SSettingsFiles& files) {
  if (!WriteRecord(files.record, &settings, sizeof settings)) return false;
  os::CAtomicFile file;
  if (!OpenConfiguration(file, files.configuration)) return false;
  WriteLine(file, "g_mute %d\n", settings.mute);
  WriteLine(file, "g_play_original_soundtrack %d\n", settings.playOriginal);
  WriteLine(file, "g_user_soundtrack_path %s\n", PathForLine(settings.userSoundtrackPath));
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

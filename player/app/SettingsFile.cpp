#include "player/app/SettingsFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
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
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(record, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// Formats one line into a 256-character buffer (cut at 255 characters) and
// writes it as it stands.
bool WriteLine(std::FILE* file, const char* format, ...) OV_PRINTF(2, 3);
bool WriteLine(std::FILE* file, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return std::fputs(line, file) >= 0;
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
  std::FILE* file = std::fopen(files.configuration.c_str(), "wt");
  if (!file) return false;
  bool written = WriteLine(file, "g_mute %d\n", settings.mute);
  written = WriteLine(file, "g_play_original_soundtrack %d\n", settings.playOriginal) && written;
  written =
      WriteLine(file, "g_user_soundtrack_path %s\n", PathForLine(settings.userSoundtrackPath)) && written;
  return std::fclose(file) == 0 && written;
}

bool WriteScreensaverSettings(const SScreensaverSettings& settings,
                              const char (&names)[kResolutionCount][256], const SSettingsFiles& files) {
  if (!WriteRecord(files.record, &settings, sizeof settings)) return false;
  std::FILE* file = std::fopen(files.configuration.c_str(), "wt");
  if (!file) return false;
  // An index outside the table names the default resolution rather than
  // whatever lies behind the table.
  const int resolution = settings.resolution >= 0 && settings.resolution < kResolutionCount
                             ? settings.resolution
                             : kDefaultResolution;
  bool written = WriteLine(file, "v_resolutin %s\n", PathForLine(names[resolution]));
  written = WriteLine(file, "%s", settings.colourDepth == 1 ? "v_bpp 32\n" : "v_bpp 16\n") && written;
  written = WriteLine(file, "g_mute %d\n", settings.mute) && written;
  written = WriteLine(file, "g_play_original_soundtrack %d\n", settings.playOriginal) && written;
  written =
      WriteLine(file, "g_user_soundtrack_path %s\n", PathForLine(settings.userSoundtrackPath)) && written;
  written = WriteLine(file, "g_screensaver_exist_on %d", settings.exitOn) && written;
  return std::fclose(file) == 0 && written;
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

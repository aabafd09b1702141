#pragma once
// The theme's settings file beside the program ("Emberlyn.dat"): the record the
// settings dialogs show again, and the configuration lines ("Emberlyn.ini")
// written with it, which the engine reads at its next start.
#include <cstddef>
#include <cstdint>
#include <string>

// The record of the wallpaper settings dialog, as stored (264 bytes).
struct SWallpaperSettings {
  int32_t mute;                  // 0 or 1
  int32_t playOriginal;          // 1 = the theme's own soundtrack, 0 = the user's file
  char userSoundtrackPath[256];  // zero-terminated short form of the path, or empty
};
static_assert(sizeof(SWallpaperSettings) == 264, "the wallpaper settings record is 264 bytes");
static_assert(offsetof(SWallpaperSettings, userSoundtrackPath) == 8);

// The record of the screensaver settings dialog, as stored (280 bytes).
struct SScreensaverSettings {
  int32_t resolution;   // index 0..8 into the resolution names
  int32_t colourDepth;  // 0 = 16 bits, 1 = 32 bits
  int32_t mute;
  int32_t playOriginal;
  char userSoundtrackPath[256];
  int32_t exitOn;      // 0..3, g_screensaver_exist_on
  uint8_t showCursor;  // 0 or 1
  uint8_t reserved[3];
};
static_assert(sizeof(SScreensaverSettings) == 280, "the screensaver settings record is 280 bytes");
static_assert(offsetof(SScreensaverSettings, userSoundtrackPath) == 16);
static_assert(offsetof(SScreensaverSettings, exitOn) == 272);
static_assert(offsetof(SScreensaverSettings, showCursor) == 276);
static_assert(offsetof(SScreensaverSettings, reserved) == 277);

// The player's table of resolution names, indexed by the screensaver settings.
constexpr int kResolutionCount = 9;
constexpr int kDefaultResolution = 4;  // "800x600"
extern char g_resolutionNames[kResolutionCount][256];
// Fills the table: "320x240" ... "2048x1536".
void FillResolutionNames(char (&names)[kResolutionCount][256]);

// The two records of the program, zeroed at start.
extern SWallpaperSettings g_wallpaperSettings;
extern SScreensaverSettings g_screensaverSettings;

// Where the record file and the configuration file lie.
struct SSettingsFiles {
  std::string record;         // "<program>.dat"
  std::string configuration;  // "<program>.ini"

  // The program's own path with the extensions "dat" and "ini".
  static SSettingsFiles ForProgram();
};

// Reads the wallpaper record. A missing file, or one too short to hold the
// record, gives the defaults (not muted, the theme's own soundtrack, no path),
// which are written to both files. The path is always terminated, and a path
// holding a control character is dropped. True when the record was read.
bool ReadSettings(SWallpaperSettings& settings, const SSettingsFiles& files);
bool ReadSettings();  // g_wallpaperSettings, beside the program

// Writes the record file, then replaces the configuration file with the
// dialog's lines. Stops at the first file that cannot be written; true when
// both were written whole.
bool WriteWallpaperSettings(const SWallpaperSettings& settings, const SSettingsFiles& files);
bool WriteWallpaperSettings();  // g_wallpaperSettings, beside the program
bool WriteScreensaverSettings(const SScreensaverSettings& settings,
                              const char (&names)[kResolutionCount][256], const SSettingsFiles& files);
bool WriteScreensaverSettings();  // g_screensaverSettings and g_resolutionNames, beside the program

#pragma once
// The manager's small state files in the shared folder Tavrin:
// "wallpapers.dat" (the current animated wallpaper), "random.dat" (the
// start-up options) and "userinfo.dat" (the user's e-mail address). Each
// operation works on the file in the shared folder or on a native path.
// Writers create the file's folder when it is missing.
#include <cstdint>
#include <string>

// Native path of a file in the shared folder: "wallpapers.dat", ...
std::string TavrinFilePath(const char* file);

// "wallpapers.dat": a kind byte (1) and the product id as int32.
// The product id of the current animated wallpaper, -1 when the file is
// missing or shorter than 5 bytes.
int32_t ReadCurrentWallpaper();
int32_t ReadCurrentWallpaper(const std::string& path);
// Writes the file anew: exactly five bytes. False when it cannot be written.
bool WriteCurrentWallpaper(int32_t productId);
bool WriteCurrentWallpaper(const std::string& path, int32_t productId);

// "random.dat": four bytes.
struct SStartupOptions {
  uint8_t changeScreensaver = 0;  // byte 0: change the screensaver at start-up
  uint8_t changeWallpaper = 0;    // byte 1: change the animated wallpaper at start-up
  uint8_t reserved[2] = {0, 0};   // bytes 2-3: written back as they were read
};

// False (and all four bytes 0) when the file is missing or shorter than 4 bytes.
bool ReadStartupOptions(SStartupOptions& options);
bool ReadStartupOptions(const std::string& path, SStartupOptions& options);
bool WriteStartupOptions(const SStartupOptions& options);
bool WriteStartupOptions(const std::string& path, const SStartupOptions& options);

// "userinfo.dat": a length byte and that many bytes.
// The address into a zero-filled 256-byte buffer; false (and the buffer
// empty) when the file is missing or shorter than its length byte says.
bool ReadUserAddress(char (&address)[256]);
bool ReadUserAddress(const std::string& path, char (&address)[256]);
// False when the address is 256 characters or longer, or the file cannot be
// written.
bool WriteUserAddress(const char* address);
bool WriteUserAddress(const std::string& path, const char* address);

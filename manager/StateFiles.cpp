// Readers and writers of the manager's small state files.
#include "manager/StateFiles.h"

#include <cstdio>
#include <cstring>

#include "os/AtomicFile.h"
#include "os/Paths.h"
#include "shared/base/LittleEndian.h"
#include "shared/base/Product.h"
#include "shared/catalogue/FileCore.h"

namespace {

// Writes the bytes as the whole new content of the file, atomically; the
// file's folder is made when it is missing.
bool WriteWhole(const std::string& path, const void* bytes, size_t length) {
  const size_t slash = path.rfind('/');
  // A name without a slash, or directly under the root, has no folder to make. For "/a/b.dat" the
  // folder is "/a", and failing to make it gives up before anything is written.
  if (slash != std::string::npos && slash > 0 && !os::MakeFolderPath(path.substr(0, slash))) return false;
  std::string error;
  return os::WriteFileAtomically(path, bytes, length, error);
}

}  // namespace

std::string TavrinFilePath(const char* file) {
  char name[256];
  std::snprintf(name, sizeof(name), "%s\\Tavrin\\%s",
                os::SystemDirectory(product::kSystemDirectoryVariable).c_str(), file);
  return os::NativePath(name);
}

int32_t ReadCurrentWallpaper() {
  return ReadCurrentWallpaper(TavrinFilePath("wallpapers.dat"));
}

int32_t ReadCurrentWallpaper(const std::string& path) {
  CPlainFile file;
  if (!file.Open(path.c_str(), CFileCore::kModeRead, false)) return -1;
  unsigned char kind = 0;
  unsigned char id[4] = {0, 0, 0, 0};
  // -1 stays the answer when the file cannot be opened or ends before the five bytes are complete,
  // so callers need no separate error flag.
  int32_t productId = -1;
  // The kind byte is read only to reach the id behind it; its value is not examined.
  if (file.Read(&kind, 1) && file.Read(id, 4)) {
    productId = le::GetI32(id);
  }
  file.Close();
  return productId;
}

bool WriteCurrentWallpaper(int32_t productId) {
  return WriteCurrentWallpaper(TavrinFilePath("wallpapers.dat"), productId);
}

bool WriteCurrentWallpaper(const std::string& path, int32_t productId) {
  // The first byte is the kind, always written as 1, and the id follows in little-endian order.
  // Product 300 gives the bytes 01 2C 01 00 00.
  unsigned char bytes[5] = {1, 0, 0, 0, 0};
  le::PutI32(bytes + 1, productId);
  return WriteWhole(path, bytes, sizeof(bytes));
}

bool ReadStartupOptions(SStartupOptions& options) {
  return ReadStartupOptions(TavrinFilePath("random.dat"), options);
}

bool ReadStartupOptions(const std::string& path, SStartupOptions& options) {
  // The options are reset before the open, so every failure leaves the caller with defaults
  // instead of old values.
  options = SStartupOptions{};
  CPlainFile file;
  if (!file.Open(path.c_str(), CFileCore::kModeRead, false)) return false;
  unsigned char bytes[4] = {0, 0, 0, 0};
  const bool ok = file.Read(bytes, 4);
  file.Close();
  if (!ok) return false;
  options.changeScreensaver = bytes[0];
  options.changeWallpaper = bytes[1];
  // The reserved bytes are carried along unchanged so that writing the options back does not lose
  // them.
  options.reserved[0] = bytes[2];
  options.reserved[1] = bytes[3];
  return true;
}

bool WriteStartupOptions(const SStartupOptions& options) {
  return WriteStartupOptions(TavrinFilePath("random.dat"), options);
}

bool WriteStartupOptions(const std::string& path, const SStartupOptions& options) {
  // The order must match the reader above: screensaver, wallpaper, then the two reserved bytes.
  // Listing them singly keeps the file independent of the structure's layout.
  const unsigned char bytes[4] = {options.changeScreensaver, options.changeWallpaper, options.reserved[0],
                                  options.reserved[1]};
  return WriteWhole(path, bytes, sizeof(bytes));
}

bool ReadUserAddress(char (&address)[256]) {
  return ReadUserAddress(TavrinFilePath("userinfo.dat"), address);
}

bool ReadUserAddress(const std::string& path, char (&address)[256]) {
  // Clearing first means that a failed read leaves an empty string in address.
  std::memset(address, 0, sizeof(address));
  CPlainFile file;
  if (!file.Open(path.c_str(), CFileCore::kModeRead, false)) return false;
  // ReadNameTable fills a table of 256-byte slots, so the single address is read as a table of one
  // row.
  char slot[1][256] = {{0}};
  const bool ok = file.ReadNameTable(slot, 1);
  file.Close();
  if (!ok) return false;
  // The last byte is forced to zero before the copy, so the caller gets terminated text whatever
  // the file held.
  slot[0][255] = '\0';
  std::memcpy(address, slot[0], sizeof(address));
  return true;
}

bool WriteUserAddress(const char* address) {
  return WriteUserAddress(TavrinFilePath("userinfo.dat"), address);
}

bool WriteUserAddress(const std::string& path, const char* address) {
  if (!address) return false;
  const size_t length = std::strlen(address);
  // The length has to fit the single byte in front of the text, and 255 characters plus that byte
  // fill the buffer exactly. A longer address is refused rather than cut.
  if (length > 255) return false;
  unsigned char bytes[256];
  bytes[0] = static_cast<unsigned char>(length);
  std::memcpy(bytes + 1, address, length);
  // Only the used part is written, without a terminator: "a@b" becomes the byte 3 and three
  // characters, and an empty address becomes a single zero byte.
  return WriteWhole(path, bytes, length + 1);
}

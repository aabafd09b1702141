// The input as the settings store's INI file and as an autostart entry, read
// and rewritten; and as the texts the manager's windows show and open.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "manager/Actions.h"
#include "manager/Layout.h"
#include "os/Settings.h"
#include "os/TemporaryFolder.h"

namespace {

// Set once before the first input and shared by all of them; the exit handler reads it to remove
// the folder.
std::string g_folder;

// Parent folders are made first, since fopen creates none. Mode "wb" truncates, so nothing of the
// previous input stays behind, and an empty input leaves an empty file.
void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = os::MakeTemporaryFolder("fuzz_settings.");
  if (g_folder.empty()) abort();
  // atexit takes a plain function pointer, so the lambda captures nothing and reads the global.
  std::atexit([] { os::RemoveFolderTree(g_folder); });
  setenv("XDG_CONFIG_HOME", g_folder.c_str(), 1);
  setenv("XDG_CACHE_HOME", g_folder.c_str(), 1);
  setenv("TAVRIN_SYSTEM_DIR", g_folder.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteInput(os::SettingsFilePath("Tavrin", os::EHive::CurrentUser), data, size);
  WriteInput(os::AutostartPath("TavrinTray"), data, size);

  // Volatile, so the compiler has to keep the results that are added to it.
  volatile size_t sink = 0;
  std::string value;
  if (ReadScreensaverSetting(value)) sink = sink + value.size();
  CManagerData store;
  CProductActions actions(store);
  actions.DetectDefaults();
  // The settings file still holds the raw input here, so this write has to cope with arbitrary
  // content.
  os::WriteSetting("Tavrin", os::EHive::CurrentUser, "Software\\Corvane\\Tavrin", "WebServer", "h:1");
  if (!os::ReadSetting("Tavrin", os::EHive::CurrentUser, "Software\\Corvane\\Tavrin", "WebServer", value) ||
      value != "h:1")
    abort();  // a value just written must read back, whatever else the file holds
  sink = sink + os::ReadAutostart("TavrinTray").size();

  SNewsItem item{};
  SListedProduct entry{};
  // At most 255 bytes are copied into zeroed structures: an input of 300 bytes gives 255, one of
  // 10 leaves zeros after the tenth.
  const size_t n = size < 255 ? size : 255;
  std::memcpy(item.text, data, n);
  std::memcpy(item.link, data, n);
  std::memcpy(entry.title, data, n);
  // The second argument of PanelTitle goes negative for short inputs: 40 bytes give -60.
  sink = sink + NewsText(item).size() + (NewsHasLink(item) ? 1 : 0) + (IsOpenableLink(item.link) ? 1 : 0) +
         PanelTitle(entry.title, static_cast<int32_t>(size) - 100).size();
  return 0;
}

// The input as a products.dat read by the catalogue with every lookup, then as
// each DataBase text file and each state file read by the manager's readers.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "manager/ManagerData.h"
#include "manager/StateFiles.h"
#include "os/TemporaryFolder.h"
#include "shared/catalogue/ProductCatalogue.h"

namespace {

// Feeds one input to a chain of readers and then calls their lookups, so that a bad index, offset
// or unterminated string shows up as a bad read. Each input replaces the same file in this folder,
// and each reader opens it as its own format, whatever the bytes are. Results are added to
// volatile sinks, which keeps the calls from being optimised away. The folder is made once before
// the first input and removed at exit.
std::string g_folder;

// Opening with "wb" empties the file, so a shorter input leaves no tail of the previous one. A
// failed write aborts, since the readers would then not see the real input.
void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
}

void ExerciseCatalogue(const CProductCatalogue& catalogue) {
  volatile uint32_t sink = 0;  // wraps; only keeps the results alive
  for (int32_t i = 0; i < catalogue.Count(); ++i) {
    const char* name = catalogue.Name(i);
    // The leading 64-bit zero makes the whole sum 64 bits wide, so extreme 32-bit values from the
    // input cannot overflow as signed numbers; the cast then wraps.
    sink = sink + static_cast<uint32_t>(int64_t{0} + catalogue.FindByName(name, catalogue.Kind(i)) +
                                        catalogue.FindById(catalogue.ProductId(i)) + catalogue.Version(i) +
                                        static_cast<int32_t>(std::strlen(catalogue.Folder(i))));
    // The short form of the name, as a short path would give it.
    char shortName[256];
    // Six characters at most and then ~1: "Emberlyn" becomes "Emberl~1".
    std::snprintf(shortName, sizeof(shortName), "%.6s~1", name);
    sink = sink + static_cast<uint32_t>(int64_t{0} + catalogue.FindByName(shortName, 1) +
                                        catalogue.FindByName(shortName, 0));
  }
  // Lookups that do not come from an entry, made even when the catalogue is empty.
  sink = sink + static_cast<uint32_t>(int64_t{0} + catalogue.FindByName("~1", 1) +
                                      catalogue.FindByName("", 0) + catalogue.FindById(-1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = os::MakeTemporaryFolder("fuzz_catalogue.");
  if (g_folder.empty()) abort();
  std::atexit([] { os::RemoveFolderTree(g_folder); });
  setenv("TAVRIN_SYSTEM_DIR", g_folder.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = g_folder + "/input.dat";
  WriteInput(path, data, size);

  CProductCatalogue catalogue;
  catalogue.Load(path);
  ExerciseCatalogue(catalogue);
  catalogue.Release();

  CManagerData store;
  store.ReadCatalogue(path);
  store.ReadListing(path);
  store.ReadVoting(path);
  store.MarkInstalled();
  store.ReadNews(path);
  ExerciseCatalogue(store.Catalogue());
  volatile uint32_t sink = 0;  // wraps; only keeps the results alive
  for (const char* kind : {"ss", "ad", "SS", "xx"}) {
    for (bool installed : {false, true}) {
      const int32_t count = store.CountOf(kind, installed);
      // Runs one step past the last entry on purpose: with a count of 0, EntryAt is still asked
      // for index 0 and must return strings that strlen can read.
      for (int32_t k = 0; k <= count; ++k) {
        const SListedProduct entry = store.EntryAt(kind, installed, k);
        sink = sink + static_cast<uint32_t>(int64_t{0} + entry.rating + entry.version +
                                            static_cast<int32_t>(std::strlen(entry.title)) +
                                            static_cast<int32_t>(std::strlen(entry.kind)) +
                                            (store.IsInstalled(entry.productId) ? 1 : 0));
      }
    }
  }
  // Also asks for the item just past the end.
  for (int32_t i = 0; i <= store.NewsCount(); ++i) {
    const SNewsItem item = store.NewsAt(i);
    sink = sink + static_cast<uint32_t>(int64_t{0} + item.year + item.month + item.day +
                                        static_cast<int32_t>(std::strlen(item.text)) +
                                        static_cast<int32_t>(std::strlen(item.link)));
  }
  sink = sink + static_cast<uint32_t>(int64_t{0} + static_cast<int32_t>(std::strlen(store.IconPath(
                                                       store.EntryAt("ss", false, 0).productId))));
  store.Release();

  SStartupOptions options;
  char address[256];
  // The address is measured only if the reader reports success, because the buffer is not
  // initialised here.
  sink = sink + static_cast<uint32_t>(
                    int64_t{0} + ReadCurrentWallpaper(path) + (ReadStartupOptions(path, options) ? 1 : 0) +
                    (ReadUserAddress(path, address) ? static_cast<int32_t>(std::strlen(address)) : 0));
  return 0;
}

// ovtool catalogue: lists the installed-product catalogue and appends records
// to it, for installers.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "os/AtomicFile.h"
#include "shared/catalogue/ProductCatalogue.h"
#include "tools/ovtool/Subcommand.h"

namespace {

// Registers the catalogue subcommand through a static object whose Run picks listing or appending
// by the word after the subcommand's name. Listing loads a catalogue and prints the records that
// could be read before it reports damage. Appending checks its arguments first, then takes the
// file lock, loads the catalogue, looks for damage, a full catalogue or a duplicate id, and saves
// the whole set again with the new record at the end. Both return 0 on success and the result of
// ToolUsage or ToolError otherwise.
const char kUsage[] =
    "  ovtool catalogue list [FILE]\n"
    "      one line per record: kind, product id, version, name, folder (tab-separated);\n"
    "      FILE defaults to the catalogue in the shared folder\n"
    "  ovtool catalogue add FILE --kind K --id N --version V --name NAME --folder DIR\n"
    "      appends a record; K is 0 (screensaver) or 1 (animated wallpaper), V the version\n"
    "      times 100 (108 for 1.08); DIR should end with the separator\n";

// A whole decimal number in the int32 range.
bool ParseNumber(const char* text, int32_t& value) {
  // An empty text has to be refused here: strtoll would convert nothing and leave end at the
  // start, so the test for the terminator below would pass with the value 0.
  if (!text || !*text) return false;
  // strtoll reports a number beyond long long through errno and leaves errno alone on success, so
  // an older error must be cleared first.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  // The end test refuses trailing characters: "108" passes, "1.08" stops at the dot. On failure
  // value keeps what it had.
  if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

int List(int argc, char** argv) {
  if (argc > 3) return ToolUsage("catalogue", "list takes at most one file");
  const std::string path = argc == 3 ? std::string(argv[2]) : CProductCatalogue::DefaultPath();
  CProductCatalogue catalogue;
  if (!catalogue.Load(path)) return ToolError(path.c_str(), "cannot be opened");
  // Whatever was read is printed first, even from a damaged catalogue: a file that announces 5
  // records with 3 of them whole gives three lines and then the error below.
  for (int32_t i = 0; i < catalogue.Count(); ++i)
    std::printf("%d\t%d\t%d\t%s\t%s\n", catalogue.Kind(i), catalogue.ProductId(i), catalogue.Version(i),
                catalogue.Name(i), catalogue.Folder(i));
  if (!catalogue.IsComplete()) {
    char what[256];
    std::snprintf(what, sizeof(what), "damaged: %d records announced, %d read whole",
                  catalogue.AnnouncedCount(), catalogue.Count());
    return ToolError(path.c_str(), what);
  }
  return 0;
}

int Add(int argc, char** argv) {
  // A dash at the start means that the file was left out and an option stands in its place.
  if (argc < 3 || argv[2][0] == '-') return ToolUsage("catalogue", "add needs the catalogue file first");
  const char* path = argv[2];
  const char* kind = nullptr;
  const char* id = nullptr;
  const char* version = nullptr;
  const char* name = nullptr;
  const char* folder = nullptr;
  // Options come as pairs of name and value in any order, hence the step of two. A value is taken
  // as it stands, even with a dash in front, and a repeated option keeps its last value.
  for (int i = 3; i < argc; i += 2) {
    const char* option = argv[i];
    if (i + 1 >= argc) {
      char what[256];
      std::snprintf(what, sizeof(what), "option %s needs a value", option);
      return ToolError(path, what);
    }
    const char* value = argv[i + 1];
    if (std::strcmp(option, "--kind") == 0) {
      kind = value;
    } else if (std::strcmp(option, "--id") == 0) {
      id = value;
    } else if (std::strcmp(option, "--version") == 0) {
      version = value;
    } else if (std::strcmp(option, "--name") == 0) {
      name = value;
    } else if (std::strcmp(option, "--folder") == 0) {
      folder = value;
    } else {
      char what[256];
      std::snprintf(what, sizeof(what), "unknown option %s", option);
      return ToolError(path, what);
    }
  }
  if (!kind || !id || !version || !name || !folder)
    return ToolError(path, "add needs --kind, --id, --version, --name and --folder");

  // The zeroed record supplies the terminators of name and folder, because the copies below leave
  // them out.
  SProductRecord record{};
  if (!ParseNumber(kind, record.kind) || (record.kind != 0 && record.kind != 1))
    return ToolError(path, "--kind must be 0 (screensaver) or 1 (animated wallpaper)");
  if (!ParseNumber(id, record.productId) || record.productId < 0)
    return ToolError(path, "--id must be a whole number from 0 to 2147483647");
  if (!ParseNumber(version, record.version) || record.version < 0)
    return ToolError(path, "--version must be the version times 100, a whole number from 0 to 2147483647");
  const size_t nameLength = std::strlen(name);
  // A length equal to the array size is refused too, since the terminating zero needs the last
  // byte.
  if (nameLength == 0 || nameLength >= sizeof(record.name))
    return ToolError(path, "--name must have 1 to 255 characters");
  if (std::strpbrk(name, "/\\"))
    return ToolError(path, "--name is the base name of the product's files and holds no separator");
  if (std::strlen(folder) >= sizeof(record.folder))
    return ToolError(path, "--folder must have at most 255 characters");
  std::memcpy(record.name, name, nameLength);
  std::memcpy(record.folder, folder, std::strlen(folder));

  std::error_code error;
  // A bare file name has an empty parent, so there is no folder to create. This comes after the
  // argument checks, so that a mistyped call leaves no folder behind.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, error);
    if (error) return ToolError(path, "its folder cannot be created");
  }
  // Installers may add records at the same time: the catalogue stays locked
  // from its reading to its save, so no record of another one is lost.
  os::CFileLock lock;
  std::string reason;
  if (!lock.Lock(path, reason)) return ToolError(path, reason.c_str());

  CProductCatalogue catalogue;
  const bool existed = catalogue.Load(path);
  // Load fails both when there is no file yet and when one cannot be read. Just the first case may
  // go on with an empty catalogue; in the second the save would replace the existing records with
  // the new one alone.
  if (!existed && std::filesystem::exists(path, error)) return ToolError(path, "exists but cannot be read");
  // The save writes back what was read, so adding to a damaged catalogue would drop the records
  // that could not be read. One that already has kCapacity records read is left to the next check
  // and reported as full.
  if (existed && !catalogue.IsComplete() && catalogue.Count() < CProductCatalogue::kCapacity) {
    char what[256];
    std::snprintf(what, sizeof(what), "damaged: %d records announced, %d read whole; not changed",
                  catalogue.AnnouncedCount(), catalogue.Count());
    return ToolError(path, what);
  }
  if (catalogue.Count() >= CProductCatalogue::kCapacity)
    return ToolError(path, "the catalogue is full (1024 records)");
  if (catalogue.FindById(record.productId) >= 0) {
    char what[256];
    std::snprintf(what, sizeof(what), "product id %d is already in the catalogue", record.productId);
    return ToolError(path, what);
  }

  // The save takes the complete set of records, so the loaded ones are copied in their order and
  // the new one goes last. The format word passed below is the one the loaded catalogue holds.
  std::vector<SProductRecord> records(catalogue.Records(), catalogue.Records() + catalogue.Count());
  records.push_back(record);

  if (!SaveCatalogue(path, records.data(), static_cast<int32_t>(records.size()), catalogue.FormatWord(),
                     &reason)) {
    const std::string what = "cannot be written: " + reason;
    return ToolError(path, what.c_str());
  }

  // This is a remark on stderr and no failure: the record is saved by now and the result stays 0.
  // An empty folder draws no remark, and either kind of slash counts as a separator.
  const size_t folderLength = std::strlen(folder);
  if (folderLength > 0 && folder[folderLength - 1] != '/' && folder[folderLength - 1] != '\\')
    std::fprintf(stderr, "ovtool: %s: note: the folder does not end with a separator\n", path);
  return 0;
}

int Run(int argc, char** argv) {
  if (argc < 2) return ToolUsage("catalogue", "catalogue needs list or add");
  if (std::strcmp(argv[1], "list") == 0) return List(argc, argv);
  if (std::strcmp(argv[1], "add") == 0) return Add(argc, argv);
  char what[256];
  std::snprintf(what, sizeof(what), "unknown catalogue command \"%s\"", argv[1]);
  return ToolUsage("catalogue", what);
}

const CSubcommand g_catalogue("catalogue", kUsage, Run);

}  // namespace

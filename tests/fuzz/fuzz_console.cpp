// The console on outside input: every line of the input through ExecuteLine,
// then the whole input read as the configuration file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/console/ConfigManager.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/FileManager.h"
#include "os/TemporaryFolder.h"

namespace {

// Holds one console with its managers, and checks after each round of input that string values
// stayed inside their buffers. The constructor registers two string commands on buffers of its
// own, the input drives them through lines and then through the file, and Check aborts on damage.
struct SConsole {
  CMessageManager messages;  // never initialised: no log file
  CMemoryManager memory;
  CFileManager files;
  CConfigManager config;
  std::filesystem::path folder;
  // A String with a small buffer between guard bytes, to catch a write past it.
  struct {
    char guardBefore[8];
    char text[16];
    char guardAfter[8];
  } small;
  char soundtrack[258];

  SConsole() {
    folder = os::MakeTemporaryFolder("ov_fuzz_console_");
    if (folder.empty()) std::abort();
    memory.Initialise(&messages);
    files.Initialise(&messages, &memory, folder.c_str());
    config.Initialise(&messages, &memory, &files, folder.c_str(), "Emberlyn");
    // Must come before CreateCommand: it fills text as well, so the terminator that Check looks
    // for can only come from the console.
    std::memset(&small, 'G', sizeof small);
    config.CreateCommand("g_small", ConfigType::String, false, true, small.text, "", sizeof small.text);
    config.CreateCommand("g_user_soundtrack_path", ConfigType::String, false, true, soundtrack, "",
                         sizeof soundtrack);
  }
  // Releases in the reverse order of Initialise; the folder goes last.
  ~SConsole() {
    config.Release();
    files.Shutdown();
    memory.Release();
    os::RemoveFolderTree(folder);
  }

  void Check() {
    for (size_t i = 0; i < sizeof small.guardBefore; ++i)
      if (small.guardBefore[i] != 'G' || small.guardAfter[i] != 'G') std::abort();
    if (!std::memchr(small.text, 0, sizeof small.text)) std::abort();
    for (int i = 0; i < config.GetCount(); ++i)
      if (std::strlen(config.GetValueText(config.GetEntry(i)->name)) > 255) std::abort();
  }
};

// One console serves all inputs, so values set by one input are still there for the next.
SConsole& Console() {
  static SConsole console;
  return console;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SConsole& console = Console();
  const std::string input(reinterpret_cast<const char*>(data), size);

  size_t start = 0;
  // With <=, an empty input still runs one empty line, and "a\n" gives "a" and then "".
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(start, end - start);
    const SExecuteResult result = console.config.ExecuteLine(line.c_str());
    if (result.code < 0 || result.code > 4 || !std::memchr(result.name, 0, sizeof result.name)) std::abort();
    start = end + 1;
  }
  console.Check();

  // The name matches the one given to Initialise, and the file is closed before LoadFile reads it.
  if (std::FILE* file = std::fopen((console.folder / "Emberlyn.ini").c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  console.config.LoadFile();
  console.Check();
  return 0;
}

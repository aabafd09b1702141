// ovtool config FILE: reads a configuration file with the engine's own console
// rules and prints every entry the engine registers, in registration order.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/console/ConfigManager.h"
#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/FileManager.h"
#include "os/InputFile.h"
#include "tools/ovtool/Subcommand.h"

namespace {

constexpr const char* kUsage = "  ovtool config FILE      print every console entry after reading FILE\n";

// The engine starts without a message file of its own: an uninitialised
// message manager writes no log, so nothing lands beside the tool.
int PrintConfig(const char* fileArgument) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(fileArgument, error);
  if (error || !std::filesystem::is_regular_file(path, error)) return ToolError(fileArgument, "no such file");
  const std::string native = path.string();
  if (native.size() > 255) return ToolError(fileArgument, "the path is longer than 255 characters");
  if (native.find('\\') != std::string::npos)
    return ToolError(fileArgument,
                     "the path holds a backslash, which the engine takes for a folder separator");
  std::string reason;
  if (std::FILE* probe = os::OpenInputFile(native, &reason))
    std::fclose(probe);
  else
    return ToolError(fileArgument, reason.c_str());

  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  CConfigManager config;
  int result = 0;
  try {
    memory.Initialise(&messages);
    files.Initialise(&messages, &memory);
    config.Initialise(&messages, &memory, &files, nullptr, "ovtool");
    config.SetPath(native.c_str());
    config.LoadFile();
    for (int i = 0; i < config.GetCount(); ++i) {
      const SConfigCommand* entry = config.GetEntry(i);
      if (entry->type == ConfigType::Command)
        std::printf("%s %s\n", entry->name, entry->idle ? "idle" : "pending");
      else
        std::printf("%s %s\n", entry->name, config.GetValueText(entry->name));
    }
  } catch (const SFatalErrorExceptionStruct& fatal) {
    result = ToolError(fileArgument, fatal.message);
  }
  config.Release();
  files.Shutdown();
  memory.Release();
  return result;
}

int RunConfig(int argc, char** argv) {
  if (argc != 2) return ToolUsage(argv[0], "config needs exactly one FILE");
  return PrintConfig(argv[1]);
}

const CSubcommand g_config("config", kUsage, RunConfig);

}  // namespace

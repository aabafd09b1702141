// ovtool pack: builds, lists and unpacks pack files. Packs are read with the
// engine's own reader, so the tool refuses exactly what the player refuses.
#include "tools/ovtool/PackCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/resources/PackFile.h"
#include "engine/resources/PackWriter.h"
#include "tools/ovtool/InputFiles.h"
#include "tools/ovtool/Subcommand.h"
#include "tools/ovtool/ToolEngine.h"

namespace fs = std::filesystem;

// Loads the pack given on the command line with the engine's own reader;
// false after reporting why.
bool LoadPack(CToolEngine& engine, CPackFile& pack, const char* argument) {
  const std::string path = CToolEngine::Absolute(argument);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    ToolError(argument, "cannot be opened: no such file");
    return false;
  }
  if (!pack.Load(engine.Messages(), engine.Memory(), path.c_str())) {
    ToolError(argument, *pack.GetError() ? pack.GetError() : "cannot be opened");
    return false;
  }
  return true;
}

namespace {

const char kUsage[] =
    "  ovtool pack create OUT.pak DIR     every file under DIR becomes an entry named by its path\n"
    "                                     relative to DIR, with backslashes, in sorted order\n"
    "  ovtool pack list FILE.pak          one line per entry: size in bytes, a tab, the name\n"
    "  ovtool pack extract FILE.pak DIR   writes every entry below DIR\n";

int Create(const char* outArgument, const char* dirArgument) {
  std::error_code ec;
  const fs::path dir(dirArgument);
  if (!fs::is_directory(dir, ec)) return ToolError(dirArgument, "is not a folder");
  const fs::path out = fs::absolute(outArgument, ec);

  struct SSource {
    std::string name;
    fs::path path;
  };
  std::vector<SSource> sources;
  fs::recursive_directory_iterator it(dir, ec), end;
  if (ec) return ToolError(dirArgument, ("cannot be read: " + ec.message()).c_str());
  for (; it != end; it.increment(ec)) {
    if (ec) return ToolError(dirArgument, ("cannot be read: " + ec.message()).c_str());
    std::error_code fileError;
    if (!it->is_regular_file(fileError)) continue;
    if (fs::equivalent(it->path(), out, fileError)) continue;  // an older copy of the pack being made
    const std::string relative = it->path().lexically_relative(dir).generic_string();
    if (relative.find('\\') != std::string::npos)
      return ToolError(it->path().c_str(), "a file name holding a backslash cannot be stored");
    std::string name = relative;
    std::replace(name.begin(), name.end(), '/', '\\');
    if (name.size() > 255) return ToolError(it->path().c_str(), "name longer than 255 bytes");
    sources.push_back({name, it->path()});
  }
  std::sort(sources.begin(), sources.end(),
            [](const SSource& a, const SSource& b) { return a.name < b.name; });

  CPackWriter writer;
  std::vector<unsigned char> data;
  for (const SSource& s : sources) {
    std::string reason;
    if (!ReadInputBytes(s.path.string(), data, reason)) return ToolError(s.path.c_str(), reason.c_str());
    writer.Add(s.name, data.data(), data.size());
  }
  std::string error;
  if (!writer.WriteTo(out.string(), error)) return ToolError(outArgument, error.c_str());
  return 0;
}

int List(const char* packArgument) {
  CToolEngine engine;
  CPackFile pack;
  if (!LoadPack(engine, pack, packArgument)) return 1;
  for (int i = 0; i < pack.GetCount(); ++i) std::printf("%d\t%s\n", pack.GetEntry(i).size, pack.GetName(i));
  return 0;
}

// The folders and file name an entry stands for, or false when the name
// would leave the target folder (absolute, a drive, or a ".." component).
bool SplitEntryName(const char* name, std::vector<std::string>& parts) {
  parts.clear();
  if (!name[0] || name[0] == '\\' || name[0] == '/' || name[1] == ':') return false;
  std::string part;
  for (const char* p = name;; ++p) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      if (part == "..") return false;
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part += *p;
    }
  }
  return !parts.empty();
}

int Extract(const char* packArgument, const char* dirArgument) {
  CToolEngine engine;
  CPackFile pack;
  if (!LoadPack(engine, pack, packArgument)) return 1;
  // Every name is checked before anything is written.
  std::vector<std::vector<std::string>> targets(static_cast<size_t>(pack.GetCount()));
  for (int i = 0; i < pack.GetCount(); ++i) {
    if (!SplitEntryName(pack.GetName(i), targets[static_cast<size_t>(i)])) {
      const std::string what =
          std::string("entry \"") + pack.GetName(i) + "\" would be written outside the folder";
      return ToolError(packArgument, what.c_str());
    }
  }
  std::error_code ec;
  const fs::path dir(dirArgument);
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return ToolError(dirArgument, "cannot be created");

  std::vector<unsigned char> data;
  for (int i = 0; i < pack.GetCount(); ++i) {
    fs::path target = dir;
    for (const std::string& part : targets[static_cast<size_t>(i)]) target /= part;
    fs::create_directories(target.parent_path(), ec);
    data.resize(static_cast<size_t>(pack.GetEntry(i).size) + 1);
    try {
      pack.ReadEntry(i, data.data());
    } catch (const SFileErrorExceptionStruct& error) {
      return ToolError(packArgument, error.message);
    }
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) return ToolError(target.c_str(), "cannot be created");
    const size_t size = static_cast<size_t>(pack.GetEntry(i).size);
    const bool written = std::fwrite(data.data(), 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return ToolError(target.c_str(), "could not be written completely");
  }
  return 0;
}

int RunPack(int argc, char** argv) {
  if (argc < 2) return ToolUsage("pack", "pack: missing command");
  const char* command = argv[1];
  try {
    if (std::strcmp(command, "create") == 0) {
      if (argc != 4) return ToolUsage("pack", "pack create: expected OUT.pak and DIR");
      return Create(argv[2], argv[3]);
    }
    if (std::strcmp(command, "list") == 0) {
      if (argc != 3) return ToolUsage("pack", "pack list: expected FILE.pak");
      return List(argv[2]);
    }
    if (std::strcmp(command, "extract") == 0) {
      if (argc != 4) return ToolUsage("pack", "pack extract: expected FILE.pak and DIR");
      return Extract(argv[2], argv[3]);
    }
  } catch (const SFatalErrorExceptionStruct& fatal) {
    return ToolError(argc > 2 ? argv[2] : "pack", fatal.message);
  }
  return ToolUsage("pack", (std::string("pack: unknown command \"") + command + "\"").c_str());
}

const CSubcommand g_pack("pack", kUsage, RunPack);

}  // namespace

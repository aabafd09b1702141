// ovtool pack: builds, lists and unpacks pack files. Packs are read with the
// engine's own reader, so the tool refuses exactly what the player refuses.
#include "tools/ovtool/PackCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/resources/PackFile.h"
#include "engine/resources/PackWriter.h"
#include "os/AtomicFile.h"
#include "shared/base/Text.h"
#include "tools/ovtool/InputFiles.h"
#include "tools/ovtool/Subcommand.h"
#include "tools/ovtool/ToolEngine.h"

namespace fs = std::filesystem;

// Loads the pack given on the command line with the engine's own reader;
// false after reporting why.
bool LoadPack(CToolEngine& engine, CPackFile& pack, const char* argument) {
  const std::string path = CToolEngine::Absolute(argument);
  // A missing path or a folder is turned away here with a plain message. Passing ec keeps the test
  // from throwing, and a failed lookup simply counts as not a regular file.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    ToolError(argument, "cannot be opened: no such file");
    return false;
  }
  if (!pack.Load(engine.Messages(), engine.Memory(), path.c_str())) {
    // The pack's error text can be empty after a refused load; the general wording then keeps the
    // report from ending without a reason.
    ToolError(argument, *pack.GetError() ? pack.GetError() : "cannot be opened");
    return false;
  }
  return true;
}

std::string PrintableName(const char* name) {
  std::string shown;
  // The bytes are walked as unsigned char, so those from 0x80 up compare above 0x20 and pass
  // through unchanged, which keeps UTF-8 names readable. A newline byte comes out as the four
  // characters \x0A.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c) {
    if (*c < 0x20 || *c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", *c);
      shown += escaped;
    } else {
      shown += static_cast<char>(*c);
    }
  }
  return shown;
}

namespace {

const char kUsage[] =
    "  ovtool pack create OUT.pak DIR     every file under DIR becomes an entry named by its path\n"
    "                                     relative to DIR, with backslashes, in sorted order\n"
    "  ovtool pack list FILE.pak          one line per entry: size in bytes, a tab, the name\n"
    "  ovtool pack extract FILE.pak DIR   writes every entry below DIR\n";

// Works in three passes: collect the regular files with their entry names, sort them, then read
// each one and hand it to the writer. WriteTo comes last, so a bad name or an unreadable file
// returns before the pack is written.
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
    // The tests on a single file get their own error code: equivalent reports an error while
    // OUT.pak does not exist yet, and that must not overwrite the state of the folder walk in ec.
    std::error_code fileError;
    if (!it->is_regular_file(fileError)) continue;
    if (fs::equivalent(it->path(), out, fileError)) continue;  // an older copy of the pack being made
    // With DIR given as data, the file data/maps/a.txt has the relative path maps/a.txt and ends
    // up as the entry maps\a.txt.
    const std::string relative = it->path().lexically_relative(dir).generic_string();
    // Tested before the slashes are turned into backslashes. Where file names may hold a
    // backslash, a file called a\b and a file b in the folder a would otherwise both become the
    // entry a\b.
    if (relative.find('\\') != std::string::npos)
      return ToolError(it->path().c_str(), "a file name holding a backslash cannot be stored");
    std::string name = relative;
    std::replace(name.begin(), name.end(), '/', '\\');
    if (name.size() > 255) return ToolError(it->path().c_str(), "name longer than 255 bytes");
    sources.push_back({name, it->path()});
  }
  // A directory walk has no defined order; sorting by entry name makes the order of the entries
  // depend on the names alone.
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
  for (int i = 0; i < pack.GetCount(); ++i)
    std::printf("%d\t%s\n", pack.GetEntry(i).size, PrintableName(pack.GetName(i)).c_str());
  return 0;
}

// The folders and file name an entry stands for, or false when the name
// would leave the target folder (absolute, a drive, or a ".." component).
bool SplitEntryName(const char* name, std::vector<std::string>& parts) {
  parts.clear();
  // The empty name is ruled out first, so name[1] is read only when there is a first character;
  // for a one-character name it is the terminating zero.
  if (!name[0] || name[0] == '\\' || name[0] == '/' || name[1] == ':') return false;
  std::string part;
  // The terminating zero is treated like a separator, so the last part is stored too. maps\.\a//b
  // gives maps, a and b, because empty and "." parts are dropped; a\..\b is refused although it
  // would stay inside the folder.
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
  // A name such as "." leaves no parts and so stands for no file.
  return !parts.empty();
}

int Extract(const char* packArgument, const char* dirArgument) {
  CToolEngine engine;
  CPackFile pack;
  if (!LoadPack(engine, pack, packArgument)) return 1;
  // Every name is checked before anything is written. Names are compared as
  // the player compares them, ignoring case: of entries that differ only by
  // case the first is the one the player reads, and the only one extracted;
  // a folder keeps the spelling of its first entry.
  std::vector<std::vector<std::string>> targets(static_cast<size_t>(pack.GetCount()));
  std::vector<bool> skipped(static_cast<size_t>(pack.GetCount()), false);
  std::map<std::string, int> files;            // folded path -> entry
  std::map<std::string, std::string> folders;  // folded path -> spelling
  for (int i = 0; i < pack.GetCount(); ++i) {
    std::vector<std::string>& parts = targets[static_cast<size_t>(i)];
    const std::string shown = PrintableName(pack.GetName(i));
    if (!SplitEntryName(pack.GetName(i), parts)) {
      const std::string what = "entry \"" + shown + "\" would be written outside the folder";
      return ToolError(packArgument, what.c_str());
    }
    if (!pack.IsEntryWhole(i)) {
      const std::string what = "entry \"" + shown + "\" has data outside the pack";
      return ToolError(packArgument, what.c_str());
    }
    std::string folded;
    // The folded path is built from the split parts, not the raw name, so Maps\A.txt and
    // maps/./a.txt both become maps/a.txt and count as the same target.
    for (const std::string& part : parts) folded += (folded.empty() ? "" : "/") + ascii::ToLowerAscii(part);
    const auto earlier = files.find(folded);
    if (earlier != files.end()) {
      std::fprintf(stderr, "ovtool: %s: entry \"%s\" differs from \"%s\" only by case; skipped\n",
                   packArgument, shown.c_str(), PrintableName(pack.GetName(earlier->second)).c_str());
      skipped[static_cast<size_t>(i)] = true;
      continue;
    }
    files[folded] = i;
    std::string prefix;
    // The last part is the file itself, so the loop stops before it. emplace leaves a known
    // spelling alone: after Maps\a.txt, the entry MAPS\b.txt is redirected to Maps/b.txt, which
    // keeps a case-sensitive disk from getting two folders.
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
      prefix += (prefix.empty() ? "" : "/") + ascii::ToLowerAscii(parts[k]);
      const auto known = folders.emplace(prefix, parts[k]).first;
      parts[k] = known->second;
    }
  }
  // A name cannot be a file and a folder at once.
  for (const auto& [folded, index] : files) {
    if (!folders.count(folded)) continue;
    const std::string what =
        "entry \"" + PrintableName(pack.GetName(index)) + "\" is also the folder of other entries";
    return ToolError(packArgument, what.c_str());
  }
  std::error_code ec;
  const fs::path dir(dirArgument);
  // The outcome of this call is left to the test that follows, so a folder that already exists is
  // accepted.
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return ToolError(dirArgument, "cannot be created");

  std::vector<unsigned char> data;
  for (int i = 0; i < pack.GetCount(); ++i) {
    if (skipped[static_cast<size_t>(i)]) continue;
    // The extra byte gives the buffer storage even for an entry of size 0. The write below passes
    // the entry's own size, so that byte does not reach the file.
    data.resize(static_cast<size_t>(pack.GetEntry(i).size) + 1);
    try {
      pack.ReadEntry(i, data.data());
    } catch (const SFileErrorExceptionStruct& error) {
      // A failed read ends the extraction; entries written in earlier rounds stay in the folder.
      return ToolError(packArgument, error.message);
    }
    std::string reason;
    if (!os::WriteFileBelow(dir.string(), targets[static_cast<size_t>(i)], data.data(),
                            static_cast<size_t>(pack.GetEntry(i).size), reason)) {
      const std::string what = "entry \"" + PrintableName(pack.GetName(i)) + "\": " + reason;
      return ToolError(dirArgument, what.c_str());
    }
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
    // A fatal engine error becomes an ordinary tool error here, named after the first operand,
    // which is the pack file in each of the three commands.
    return ToolError(argc > 2 ? argv[2] : "pack", fatal.message);
  }
  return ToolUsage("pack", (std::string("pack: unknown command \"") + command + "\"").c_str());
}

const CSubcommand g_pack("pack", kUsage, RunPack);

}  // namespace

// "ovtool inspect FILE.pak": the pack's header fields and its table, read with
// the engine's own pack reader, and whether the engine accepts the pack.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/resources/PackFile.h"
#include "os/InputFile.h"
#include "shared/base/LittleEndian.h"
#include "tools/ovtool/Inspect.h"
#include "tools/ovtool/PackCommands.h"
#include "tools/ovtool/Subcommand.h"
#include "tools/ovtool/ToolEngine.h"

namespace {

// The plain header: size field, magic and version, as stored (not inverted).
bool PrintHeader(const std::string& path) {
  std::FILE* f = os::OpenInputFile(path);
  if (!f) return false;
  unsigned char header[CPackFile::kHeaderSize] = {};
  const size_t got = std::fread(header, 1, sizeof header, f);
  std::fclose(f);
  std::error_code ec;
  const auto real = std::filesystem::file_size(path, ec);
  std::printf("file size:  %llu bytes\n", ec ? 0ull : static_cast<unsigned long long>(real));
  if (got < sizeof header) {
    std::printf("header:     %zu of %d bytes\n", got, CPackFile::kHeaderSize);
    return true;
  }
  auto int32At = [&](int at) { return le::GetI32(header + at); };
  char magic[6] = {};
  for (int i = 0; i < 5; ++i) {
    const unsigned char c = header[4 + i];
    magic[i] = (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
  }
  std::printf("size field: %d\nmagic:      %s\nversion:    %d\n", int32At(0), magic, int32At(9));
  return true;
}

int InspectPack(const char* argument) {
  const std::string path = CToolEngine::Absolute(argument);
  if (!PrintHeader(path)) return ToolError(argument, "cannot be opened: no such file");
  CToolEngine engine;
  CPackFile pack;
  if (!LoadPack(engine, pack, argument)) return 1;
  std::printf("entries:    %d\n", pack.GetCount());
  for (int i = 0; i < pack.GetCount(); ++i)
    std::printf("  %10d bytes at %10d  %s\n", pack.GetEntry(i).size, pack.GetEntry(i).offset,
                PrintableName(pack.GetName(i)).c_str());
  std::printf("accepted by the engine\n");
  return 0;
}

const CInspector g_pakInspector("pak", InspectPack);

}  // namespace

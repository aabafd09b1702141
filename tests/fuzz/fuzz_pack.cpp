// The input as a pack file: loaded by the file manager and by a pack of its
// own, then every entry found, opened and read by its name, its doubled-
// backslash and upper-case forms, and by names that must not be found.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/PackFile.h"
#include "os/TemporaryFolder.h"

namespace {

std::string g_folder;
// Never initialised: messages are formatted but no log file is written.
CMessageManager g_messages;
CMemoryManager g_memory;

void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
}

void ReadAll(CFile& file) {
  std::vector<unsigned char> bytes(static_cast<size_t>(file.GetSize()) + 1);
  if (!file.Read(bytes.data(), file.GetSize())) abort();  // a found entry always reads whole
  if (!file.IsAtEnd()) abort();
}

void OpenByName(CFileManager& files, const std::string& name) {
  CFile file;
  const int handle = files.FindFile(name.c_str());
  if (files.OpenFile(file, name.c_str(), CFile::kModeRead, false)) ReadAll(file);
  if (handle >= 0 && !file.IsOpen()) abort();
}

std::string Doubled(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

std::string Upper(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = os::MakeTemporaryFolder("fuzz_pack-");
  if (g_folder.empty()) std::abort();
  std::atexit([] {
    g_memory.Release();
    os::RemoveFolderTree(g_folder);
  });
  g_memory.Initialise(&g_messages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteInput(g_folder + "/pack0.pak", data, size);

  CFileManager files;
  files.Initialise(&g_messages, &g_memory, g_folder.c_str());
  const CPackFile& pack = files.GetPack(0);
  for (int i = 0; i < pack.GetCount() && i < 64; ++i) {
    const std::string name = pack.GetName(i);
    OpenByName(files, name);
    OpenByName(files, Doubled(name));
    OpenByName(files, Upper(name));
  }
  OpenByName(files, std::string(300, 'a'));
  OpenByName(files, "Data\\\\none\\missing.txt");
  files.Shutdown();

  // The pack on its own, every entry read through its table.
  CPackFile own;
  if (own.Load(&g_messages, &g_memory, (g_folder + "\\pack0.pak").c_str())) {
    for (int i = 0; i < own.GetCount(); ++i) {
      const SPackEntry entry = own.GetEntry(i);
      void* block = CPackFile::AllocateBlock(&g_memory, entry.size, true);
      try {
        own.ReadEntry(i, block);
      } catch (const SFileErrorExceptionStruct&) {
        abort();  // entries were checked against the file at load
      }
      CPackFile::FreeBlock(&g_memory, block);
    }
  }
  own.Close();
  return 0;
}

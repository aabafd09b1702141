#pragma once
// One pack file: a header, then (every byte inverted) the count of files, their
// names, their entries and their data. The pack stays open for the life of the
// slot, in memory up to 4 MiB and as a stream above.
#include <cstdint>

#include "engine/resources/File.h"

class CMessageManager;
class CMemoryManager;

struct SPackEntry {
  int32_t offset;  // of the file's data from the start of the pack file
  int32_t size;    // in bytes
};

class CPackFile {
 public:
  static constexpr int32_t kVersion = 100;
  static constexpr int kHeaderSize = 13;  // size, "OVPAK", version
  // Entries a pack may hold: a file handle keeps the index below 65536.
  static constexpr int32_t kMaxEntries = 65536;

  CPackFile() = default;
  ~CPackFile() { Close(); }
  CPackFile(const CPackFile&) = delete;
  CPackFile& operator=(const CPackFile&) = delete;

  // Loads the pack at path (a data name, resolved as CFile::Open does). A
  // missing pack leaves the slot empty without a message; a damaged one is
  // reported on one log line and leaves it empty too. True when loaded. An
  // entry whose data does not lie inside the file does not spoil the pack:
  // only reading that entry fails.
  bool Load(CMessageManager* messages, CMemoryManager* memory, const char* path);
  void Close();

  bool IsLoaded() const { return !m_notLoaded; }
  int GetCount() const { return m_count; }
  const char* GetName(int index) const { return m_names[index]; }
  const SPackEntry& GetEntry(int index) const { return m_entries[index]; }
  // The index of the entry stored under name (compared ignoring case), or -1.
  int Find(const char* name) const;
  // True when the entry's data lies inside the file.
  bool IsEntryWhole(int index) const;
  // Reads entry index, plain bytes, into destination (GetEntry(index).size
  // bytes). Throws SFileErrorExceptionStruct when the pack cannot be read,
  // as for a short read, also when the entry is not whole.
  void ReadEntry(int index, void* destination);
  // Blocks from the memory manager (plain heap when there is none).
  static void* AllocateBlock(CMemoryManager* memory, int32_t size, bool fromPool);
  static void FreeBlock(CMemoryManager* memory, void* block);

  // Why the last Load left the slot empty ("" when the file was missing).
  const char* GetError() const { return m_error; }

 private:
  void Reject(const char* text);

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  bool m_notLoaded = true;
  CFile m_file;
  int m_count = 0;
  int64_t m_fileSize = 0;
  char m_path[256] = {0};
  char (*m_names)[256] = nullptr;
  SPackEntry* m_entries = nullptr;
  uint32_t* m_hashes = nullptr;  // of each name ignoring case, to pass over most names quickly
  char m_error[256] = {0};
};

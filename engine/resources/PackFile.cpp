// Reading one pack file.
#include "engine/resources/PackFile.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "shared/base/LittleEndian.h"
#include "shared/base/Text.h"

namespace {

// FNV-1a of the name with ASCII letters in lower case.
uint32_t HashIgnoringCase(const char* name) {
  uint32_t hash = 2166136261u;
  // The cast to unsigned char keeps bytes above 127 from being sign-extended into the upper bits
  // of the hash, and the product wraps modulo 2^32. An empty name gives the start value.
  for (; *name; ++name) hash = (hash ^ static_cast<unsigned char>(ascii::LowerAscii(*name))) * 16777619u;
  return hash;
}

}  // namespace

// A size below 1 becomes 1, so a pack with no entries still gets real blocks for its tables. The
// block must go back through FreeBlock with the same memory argument, since that alone decides
// which heap it belongs to.
void* CPackFile::AllocateBlock(CMemoryManager* memory, int32_t size, bool fromPool) {
  if (size < 1) size = 1;
  if (memory) return memory->Allocate(size, fromPool);
  return ::operator new(static_cast<size_t>(size));
}

void CPackFile::FreeBlock(CMemoryManager* memory, void* block) {
  if (!block) return;
  if (memory)
    memory->Free(block);
  else
    ::operator delete(block);
}

// Frees the tables through m_memory and nulls them, so a second call finds nothing to free.
// m_error is left alone, which lets Reject store its reason before closing.
void CPackFile::Close() {
  FreeBlock(m_memory, m_names);
  FreeBlock(m_memory, m_entries);
  FreeBlock(m_memory, m_hashes);
  m_names = nullptr;
  m_entries = nullptr;
  m_hashes = nullptr;
  m_count = 0;
  m_file.Close();
  m_notLoaded = true;
}

void CPackFile::Reject(const char* text) {
  std::snprintf(m_error, sizeof(m_error), "%s", text);
  if (m_messages) {
    // The error continues the "......" line of this pack.
    m_messages->SetBlankLines(false);
    m_messages->Info("......");
    m_messages->Error("%s", text);
    m_messages->SetBlankLines(true);
  }
  Close();
}

bool CPackFile::Load(CMessageManager* messages, CMemoryManager* memory, const char* path) {
  // The old tables must return to the manager they came from, so this has to run before m_memory
  // is replaced.
  Close();
  m_messages = messages;
  m_memory = memory;
  m_error[0] = 0;
  try {
    if (!m_file.Open(messages, memory, path, CFile::kModeRead, true)) return false;
  } catch (const SFileErrorExceptionStruct&) {
    return false;  // a missing pack is normal
  }
  // Set before the checks; when one of them fails, Reject closes the pack and sets it back.
  m_notLoaded = false;
  if (messages) messages->Info("...Pack file %s found...", path);

  static const char kFormatError[] = "Incorrect pack file format";
  try {
    unsigned char header[kHeaderSize];
    m_file.Read(header, kHeaderSize);
    const int32_t fileSize = m_file.GetSize();
    m_fileSize = fileSize;
    std::snprintf(m_path, sizeof m_path, "%s", path);
    // Bytes 0 to 3 hold the size of the whole file, 4 to 8 the tag and 9 to 12 the version. A pack
    // that was cut short or had data appended fails on the size.
    if (std::memcmp(header + 4, "OVPAK", 5) != 0 || le::GetI32(header) != fileSize) {
      Reject(kFormatError);
      return false;
    }
    if (le::GetI32(header + 9) != kVersion) {
      char text[256];
      std::snprintf(text, sizeof(text), "Incorrect pack file version, current is %d", kVersion);
      Reject(text);
      return false;
    }

    // The header is stored plain, so inversion may start only after it has been read; it then
    // stays on for ReadEntry.
    m_file.SetInverted(true);
    unsigned char countBytes[4];
    m_file.Read(countBytes, 4);
    const int32_t count = le::GetI32(countBytes);
    // Every name takes at least its length byte and every entry 8 bytes: a
    // count that cannot fit the file is refused before anything is allocated.
    const int64_t smallest = int64_t{kHeaderSize} + 4 + int64_t{count} * 9;
    if (count < 0 || count > kMaxEntries || smallest > fileSize) {
      Reject(kFormatError);
      return false;
    }
    if (messages) messages->Info("......It contains %d files...", count);

    // The tables go straight into members, so Reject can free whatever was allocated before a
    // failure. At the largest count the names take 16 MiB, well within int32_t.
    m_names = static_cast<char(*)[256]>(AllocateBlock(memory, count * 256, false));
    m_entries = static_cast<SPackEntry*>(AllocateBlock(memory, count * 8, false));
    m_hashes = static_cast<uint32_t*>(AllocateBlock(memory, count * 4, false));
    m_count = count;
    if (!m_file.ReadNameTable(m_names, count) || !m_file.Read(m_entries, count * 8)) {
      Reject(kFormatError);
      return false;
    }
    for (int i = 0; i < count; ++i) {
      unsigned char raw[8];
      // The bytes are copied aside because decoding writes over the same entry. Decoding by bytes
      // gives the same values on a host of either byte order.
      std::memcpy(raw, &m_entries[i], 8);
      m_entries[i].offset = le::GetI32(raw);
      m_entries[i].size = le::GetI32(raw + 4);
      m_hashes[i] = HashIgnoringCase(m_names[i]);
    }
  } catch (const SFileErrorExceptionStruct&) {
    Reject(kFormatError);
    return false;
  }
  return true;
}

// Different names can share a hash, so a match is confirmed by comparing the names. Of duplicate
// names the first entry wins.
int CPackFile::Find(const char* name) const {
  const uint32_t hash = HashIgnoringCase(name);
  for (int i = 0; i < m_count; ++i)
    if (m_hashes[i] == hash && ascii::EqualsIgnoreCase(name, m_names[i])) return i;
  return -1;
}

// The index is not checked here. The sum is taken in 64 bits, and data may end exactly at the end
// of the file: offset 100 with size 20 is whole in a file of 120 bytes.
bool CPackFile::IsEntryWhole(int index) const {
  const SPackEntry& e = m_entries[index];
  return e.offset >= 0 && e.size >= 0 && int64_t{e.offset} + e.size <= m_fileSize;
}

void CPackFile::ReadEntry(int index, void* destination) {
  const SPackEntry& e = m_entries[index];
  if (!IsEntryWhole(index)) {
    char text[400];
    std::snprintf(text, sizeof text, "Failed to read %d bytes from \"%s\" file", e.size, m_path);
    throw MakeExceptionRecord<SFileErrorExceptionStruct>(text);
  }
  m_file.Seek(0, e.offset);
  m_file.Read(destination, e.size);
}

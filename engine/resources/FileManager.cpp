// The file manager: the ten packs and the way every loader opens a file.
#include "engine/resources/FileManager.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/MessageManager.h"
#include "os/Paths.h"

namespace {

// Only these modes may be served from a pack; a mode in neither list goes straight to CFile::Open
// with no folders made.
bool IsReadMode(int mode) {
  return mode == CFile::kModeRead || mode == CFile::kModeReadAlt;
}
bool IsWriteMode(int mode) {
  return mode == CFile::kModeWriteText || mode == CFile::kModeWriteRaw;
}

}  // namespace

void CFileManager::Initialise(CMessageManager* messages, CMemoryManager* memory, const char* folder) {
  m_messages = messages;
  m_memory = memory;
  if (messages) messages->Info("Initialization of File Manager...");
  for (int i = 0; i < kPackCount; ++i) {
    char path[256];
    const int n = folder ? std::snprintf(path, sizeof(path), "%s\\pack%d.pak", folder, i)
                         : std::snprintf(path, sizeof(path), "pack%d.pak", i);
    // snprintf returns the length it wanted, so 256 or more means a cut name: "\pack0.pak" takes
    // 10 characters, which leaves room for a folder of up to 245.
    if (n < 0 || n >= static_cast<int>(sizeof(path))) {
      // A folder too long for the name buffer would name another file: no pack.
      m_packs[i].Close();
      continue;
    }
    m_packs[i].Load(messages, memory, path);
  }
}

void CFileManager::Shutdown() {
  for (CPackFile& pack : m_packs) pack.Close();
}

int CFileManager::FindFile(const char* name) const {
  // 255 characters and the terminator just fill normal, and merging backslashes can only shorten
  // the name.
  if (!name || std::strlen(name) > 255) return -1;
  // Runs of backslashes count as one.
  char normal[256];
  int n = 0;
  for (const char* p = name; *p; ++p) {
    // The test looks at the last character kept, so three backslashes in a row leave one; forward
    // slashes are not merged.
    if (*p == '\\' && n > 0 && normal[n - 1] == '\\') continue;
    normal[n++] = *p;
  }
  normal[n] = 0;
  for (int i = 0; i < kPackCount; ++i) {
    if (!m_packs[i].IsLoaded()) continue;
    const int index = m_packs[i].Find(normal);
    // The lowest pack number wins when several packs hold the name. Entry 5 of pack 2 gives 2 *
    // 65536 + 5 = 131077, which OpenFile splits again with / and %.
    if (index >= 0) return i * kHandleStride + index;
  }
  return -1;
}

bool CFileManager::OpenFile(CFile& file, const char* name, int mode, bool throwOnError) {
  if (IsReadMode(mode)) {
    const int handle = FindFile(name);
    if (handle >= 0) {
      CPackFile& pack = m_packs[handle / kHandleStride];
      const int index = handle % kHandleStride;
      const int32_t size = pack.GetEntry(index).size;
      void* block = CPackFile::AllocateBlock(m_memory, size, true);
      try {
        pack.ReadEntry(index, block);
      } catch (const SFileErrorExceptionStruct& error) {
        // The block is still owned here, so it must go back before the rethrow or the return.
        CPackFile::FreeBlock(m_memory, block);
        file.Close();
        if (throwOnError) throw;
        // Passed through "%s" so that a percent sign in the message is not read as a format.
        if (m_messages) m_messages->Error("%s", error.message);
        return false;
      }
      const bool opened = file.Open(m_messages, m_memory, name, mode, throwOnError, size, block);
      CPackFile::FreeBlock(m_memory, block);
      return opened;
    }
    return file.Open(m_messages, m_memory, name, mode, throwOnError);
  }
  // The folders are made where Open will put the file: below the program's
  // folder for a relative name.
  if (IsWriteMode(mode) && name) CreateDirectories(CFile::PathOf(name).c_str());
  return file.Open(m_messages, m_memory, name, mode, throwOnError);
}

bool CFileManager::FileExists(const char* path) const {
  return path && *path && os::PathExists(path);
}

void CFileManager::CreateDirectories(const char* path) {
  if (!path) return;
  const std::string whole(path);
  // Starting at 1 skips a leading separator, and the last name is not created because no separator
  // follows it: a\b\c.tga makes a, then a\b.
  for (size_t i = 1; i < whole.size(); ++i) {
    const bool separator = whole[i] == '\\' || whole[i] == '/';
    const bool previous = whole[i - 1] == '\\' || whole[i - 1] == '/';
    if (separator && !previous) os::MakeFolder(os::NativePath(whole.substr(0, i)));
  }
}

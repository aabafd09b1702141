#pragma once
// Owns the ten pack files "pack0.pak" to "pack9.pak" beside the program. A file
// is looked up in the packs first, in pack order, and only then opened as a
// loose file of that name.
#include "engine/resources/File.h"
#include "engine/resources/PackFile.h"

class CMessageManager;
class CMemoryManager;

class CFileManager {
 public:
  static constexpr int kPackCount = 10;
  static constexpr int kHandleStride = 65536;  // handle = pack number * 65536 + entry index

  CFileManager() = default;
  CFileManager(const CFileManager&) = delete;
  CFileManager& operator=(const CFileManager&) = delete;

  // Loads the packs; folder (optional) is where they lie instead of beside the
  // program: a relative folder is taken below the program's folder.
  void Initialise(CMessageManager* messages, CMemoryManager* memory, const char* folder = nullptr);
  // Closes all ten packs; harmless when never initialised.
  void Shutdown();

  // pack number * 65536 + entry index of the first pack entry with that name
  // (runs of backslashes count as one, case is ignored), or -1.
  int FindFile(const char* name) const;
  // Opens a file the way every loader does: read modes take a pack entry
  // first and a loose file (beside the program) otherwise; write modes create
  // the file's folders first.
  bool OpenFile(CFile& file, const char* name, int mode, bool throwOnError);
  bool OpenFile(CFile* file, const char* name, int mode, bool throwOnError) {
    return file && OpenFile(*file, name, mode, throwOnError);
  }
  // True when the path exists in the file system (relative to the current
  // folder, never through the packs).
  bool FileExists(const char* path) const;
  // Creates each folder named by the part of path before each separator
  // (backslash or slash), ignoring failures; relative to the current folder.
  void CreateDirectories(const char* path);

  const CPackFile& GetPack(int number) const { return m_packs[number]; }

 private:
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CPackFile m_packs[kPackCount];
};

#pragma once
// Saving a file so that what was there is never destroyed: the new content goes
// to a temporary file of its own in the same folder, is flushed to the disk and
// then renamed over the old file in one step. A save that fails at any point
// leaves the old file whole and removes the temporary one. Readers see either
// the old content or the new, never a half-written file.
//
// Writers of a file that several programs change (read, modify, save) hold a
// CFileLock on it for the whole change, so that no change is lost.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace os {

class CAtomicFile {
 public:
  CAtomicFile() = default;
  // A save that was neither committed nor abandoned is abandoned.
  ~CAtomicFile();
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // Creates the temporary file beside path (a native path). A link is
  // followed: the file it names is replaced. A device or a pipe cannot be
  // replaced and is written directly, without waiting for a reader. False with
  // the reason in error when nothing can be opened. permissions (such as
  // 0600) are the new file's; -1 keeps those of the file it replaces.
  bool Open(const std::string& path, std::string& error, int permissions = -1);
  // The temporary file's stream, for writers that format; null when not open.
  std::FILE* Stream() const { return m_stream; }
  // Appends bytes; false (and the save marked failed) when they could not all be written.
  bool Write(const void* bytes, size_t size);
  // Marks the save failed, for a writer whose own formatting on Stream() failed.
  void MarkFailed() { m_failed = true; }
  // Flushes the temporary file to the disk and renames it over the target.
  // False with the reason in error, the old file untouched, when anything failed
  // on the way (a write, the flush, the close or the rename).
  bool Commit(std::string& error);
  // Drops the temporary file; the target stays as it was.
  void Abandon();
  bool IsOpen() const { return m_stream != nullptr; }
  const std::string& Path() const { return m_path; }

 private:
  std::FILE* m_stream = nullptr;
  std::string m_path;
  std::string m_temporary;
  bool m_failed = false;
  int m_error = 0;  // errno of the first failed write
};

// Writes bytes as the whole new content of path through a CAtomicFile.
bool WriteFileAtomically(const std::string& path, const void* bytes, size_t size, std::string& error,
                         int permissions = -1);

// Writes a file below folder (which must exist), its path given as the names
// of its folders and its own name, for a writer of names that come from
// outside (the entries of a pack). Missing folders are created. Nothing
// inside folder is ever followed as a link: a folder on the way that exists
// as a link or as anything but a folder is an error, and a link or file of
// the file's own name is replaced, never written through. The file is saved
// atomically as CAtomicFile saves.
bool WriteFileBelow(const std::string& folder, const std::vector<std::string>& parts, const void* bytes,
                    size_t size, std::string& error);

// An exclusive lock of one file for a read-modify-write change. It is taken on
// a lock file beside it (path + ".lock"), which outlives every rename of the
// file itself; Lock waits until no other writer holds it.
class CFileLock {
 public:
  CFileLock() = default;
  ~CFileLock() { Unlock(); }
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;

  // False with the reason in error when the lock file cannot be opened or locked.
  bool Lock(const std::string& path, std::string& error);
  void Unlock();
  bool IsLocked() const { return m_descriptor >= 0; }

 private:
  int m_descriptor = -1;
};

}  // namespace os

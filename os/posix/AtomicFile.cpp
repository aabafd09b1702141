/*
 * Replaces a regular file in one step: the bytes go to a temporary file in the same folder, are
 * forced to disk and are then renamed over the target, so a reader finds either the old content or
 * the complete new one. CAtomicFile does this through Open, Write and Commit, and Abandon drops
 * what was not committed. WriteFileBelow does the same with raw descriptors, walking down from a
 * given folder. CFileLock locks a separate file, because a rename puts a new file in the target's
 * place and a lock on the old one would no longer cover it.
 */
#include "os/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace os {
namespace {

// "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".", each a name that can be opened as
// a folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Reason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// A name beside the target that no other writer uses: the file name with a
// leading dot (hidden), the process id, a count and a random part.
std::string TemporaryName(const std::string& path, unsigned attempt) {
  // The count is shared by the threads and atomic; the generator is one per thread, so neither
  // needs a lock.
  static std::atomic<unsigned> s_count{0};
  static thread_local std::mt19937 s_random{std::random_device{}()};
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char suffix[64];
  // In process 1234, "dir/a.ini" could become "dir/.a.ini.1234.0.0.0badcafe.tmp". Keeping the
  // folder matters, as a rename works only within one file system.
  std::snprintf(suffix, sizeof suffix, ".%ld.%u.%u.%08x.tmp", static_cast<long>(getpid()),
                s_count.fetch_add(1), attempt, static_cast<unsigned>(s_random()));
  return folder + "." + name + suffix;
}

}  // namespace

CAtomicFile::~CAtomicFile() {
  Abandon();
}

bool CAtomicFile::Open(const std::string& path, std::string& error, int permissions) {
  // A write still under way on this object is dropped first.
  Abandon();
  m_path = path;
  m_failed = false;
  m_error = 0;
  if (path.empty() || path.back() == '/') {
    error = "no file name";
    return false;
  }
  // A link is followed, so that the file it names is replaced and the link stays.
  struct stat target {};
  if (lstat(path.c_str(), &target) == 0 && S_ISLNK(target.st_mode)) {
    if (char* resolved = realpath(path.c_str(), nullptr)) {
      // The temporary file is now made beside the resolved file, not beside the link.
      m_path = resolved;
      std::free(resolved);
    }
  }
  // A device or a pipe cannot be replaced: it is written as it is, and never
  // waited for (a pipe without a reader is an error).
  if (stat(m_path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    if (S_ISDIR(target.st_mode)) {
      error = "is a folder";
      return false;
    }
    const int device = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0) {
      error = Reason("cannot be opened", errno);
      return false;
    }
    // Waiting is switched on again, so that writes to a slow reader block instead of failing.
    fcntl(device, F_SETFL, fcntl(device, F_GETFL) & ~O_NONBLOCK);
    m_stream = fdopen(device, "wb");
    if (!m_stream) {
      error = Reason("cannot be opened", errno);
      // A failed fdopen does not take over the descriptor, so it is closed by hand, after errno
      // has gone into the message.
      close(device);
      return false;
    }
    // m_temporary stays empty, which tells Commit and Abandon that there is nothing to rename or
    // delete.
    return true;
  }
  int descriptor = -1;
  for (unsigned attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    m_temporary = TemporaryName(m_path, attempt);
    // O_EXCL refuses a name that already exists. Only that case is worth another name; a different
    // error ends the loop at once.
    descriptor = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    error = Reason("cannot be created", errno);
    m_temporary.clear();
    return false;
  }
  // The new file keeps the permissions of the one it replaces, unless it is
  // given its own.
  if (permissions >= 0)
    fchmod(descriptor, static_cast<mode_t>(permissions) & 07777);
  else if (stat(m_path.c_str(), &target) == 0)
    fchmod(descriptor, target.st_mode & 07777);
  m_stream = fdopen(descriptor, "wb");
  if (!m_stream) {
    error = Reason("cannot be created", errno);
    close(descriptor);
    unlink(m_temporary.c_str());
    m_temporary.clear();
    return false;
  }
  return true;
}

bool CAtomicFile::Write(const void* bytes, size_t size) {
  if (!m_stream) return false;
  if (size == 0) return !m_failed;
  if (std::fwrite(bytes, 1, size, m_stream) != size) {
    // The first error is kept, since later ones may only follow from it.
    if (!m_failed) m_error = errno;
    m_failed = true;
  }
  return !m_failed;
}

bool CAtomicFile::Commit(std::string& error) {
  if (!m_stream) {
    error = "not open";
    return false;
  }
  // A failed write may have left no error number; EIO then keeps the failure from looking like
  // success.
  int failure = m_failed ? (m_error ? m_error : EIO) : 0;
  if (!failure && (std::fflush(m_stream) != 0 || std::ferror(m_stream))) failure = errno ? errno : EIO;
  // fflush has passed the bytes to the system, and fsync forces them to disk. This has to come
  // before the rename, or a crash could leave the target's name on an incomplete file.
  if (!failure && !m_temporary.empty() && fsync(fileno(m_stream)) != 0) failure = errno;
  // Closed after a failure too, and m_stream is cleared because fclose gives up the stream even
  // when it reports an error.
  const int closed = std::fclose(m_stream);
  m_stream = nullptr;
  if (!failure && closed != 0) failure = errno ? errno : EIO;
  if (failure) {
    error = Reason("could not be written", failure);
    if (!m_temporary.empty()) unlink(m_temporary.c_str());
    m_temporary.clear();
    return false;
  }
  if (m_temporary.empty()) return true;  // a device, written as it is
  if (rename(m_temporary.c_str(), m_path.c_str()) != 0) {
    error = Reason("could not replace the old file", errno);
    unlink(m_temporary.c_str());
    m_temporary.clear();
    return false;
  }
  // The temporary name no longer exists; clearing it keeps Abandon from trying to delete it.
  m_temporary.clear();
  // The rename itself reaches the disk with the folder.
  const int folder = open(FolderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here is not reported, as the new file is already in place.
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

// Can be called repeatedly, since each step checks and resets its own member. Bytes already sent
// to a device are not taken back.
void CAtomicFile::Abandon() {
  if (m_stream) {
    std::fclose(m_stream);
    m_stream = nullptr;
  }
  if (!m_temporary.empty()) {
    unlink(m_temporary.c_str());
    m_temporary.clear();
  }
}

bool WriteFileAtomically(const std::string& path, const void* bytes, size_t size, std::string& error,
                         int permissions) {
  CAtomicFile file;
  if (!file.Open(path, error, permissions)) return false;
  // The result can be ignored: m_failed carries a failure over to Commit, which reports it.
  file.Write(bytes, size);
  return file.Commit(error);
}

// With the parts "a", "b" and "c.txt", the folders a and b are made where needed and c.txt is
// written in b. Each part has to be a single name, because O_NOFOLLOW applies to the last
// component of a path only.
bool WriteFileBelow(const std::string& folder, const std::vector<std::string>& parts, const void* bytes,
                    size_t size, std::string& error) {
  if (parts.empty()) {
    error = "no file name";
    return false;
  }
  int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) {
    error = Reason("the folder cannot be opened", errno);
    return false;
  }
  // Folder by folder, each opened without following a link.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const char* name = parts[i].c_str();
    // An existing entry is fine here; the openat below finds out whether it is a real folder.
    if (mkdirat(at, name, 0777) != 0 && errno != EEXIST) {
      error = Reason(("the folder " + parts[i] + " cannot be created").c_str(), errno);
      close(at);
      return false;
    }
    const int next = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved before close, which may change errno.
    const int reason = errno;
    close(at);
    if (next < 0) {
      error = reason == ELOOP || reason == ENOTDIR
                  ? parts[i] + " is a link or a file, not a folder"
                  : Reason(("the folder " + parts[i] + " cannot be opened").c_str(), reason);
      return false;
    }
    // One folder is held open at a time; later names are resolved from this descriptor, not from a
    // path.
    at = next;
  }
  // The file goes to a temporary name of its own and is renamed over the
  // entry's name, which replaces a link there instead of following it.
  const std::string& name = parts.back();
  std::string temporary;
  int descriptor = -1;
  for (unsigned attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporary = TemporaryName(name, attempt);
    descriptor = openat(at, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    error = Reason("cannot be created", errno);
    close(at);
    return false;
  }
  const unsigned char* data = static_cast<const unsigned char*>(bytes);
  int failure = 0;
  for (size_t done = 0; done < size && !failure;) {
    // A write may take only part: if 4096 of 10000 bytes went out, the next starts at 4096 with
    // 5904 left. An interrupted call is repeated, and a result of 0 counts as EIO so that the loop
    // ends.
    const ssize_t n = write(descriptor, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      failure = n < 0 ? errno : EIO;
    else
      done += static_cast<size_t>(n);
  }
  if (!failure && fsync(descriptor) != 0) failure = errno;
  if (close(descriptor) != 0 && !failure) failure = errno;
  if (!failure) {
    struct stat target {};
    // Looks at the entry itself, so a link to a folder is replaced like any other link, while a
    // real folder is refused.
    if (fstatat(at, name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(target.st_mode))
      failure = EISDIR;
    else if (renameat(at, temporary.c_str(), at, name.c_str()) != 0)
      failure = errno;
  }
  if (failure) {
    unlinkat(at, temporary.c_str(), 0);
    error = Reason("could not be written", failure);
  }
  close(at);
  return !failure;
}

// Waits without limit until the holder lets go. A lock this object already holds is released
// first.
bool CFileLock::Lock(const std::string& path, std::string& error) {
  Unlock();
  const std::string name = path + ".lock";
  const int descriptor = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (descriptor < 0) {
    error = Reason("the lock file cannot be opened", errno);
    return false;
  }
  // A signal can interrupt the wait, which is then taken up again.
  int locked;
  do {
    locked = flock(descriptor, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    error = Reason("cannot be locked", errno);
    close(descriptor);
    return false;
  }
  m_descriptor = descriptor;
  return true;
}

void CFileLock::Unlock() {
  // A negative descriptor means that no lock is held. The lock file itself stays on disk: if it
  // were deleted, two processes could lock different files of the same name.
  if (m_descriptor < 0) return;
  flock(m_descriptor, LOCK_UN);
  close(m_descriptor);
  m_descriptor = -1;
}

}  // namespace os

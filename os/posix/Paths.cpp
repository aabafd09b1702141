#include "os/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "os/Environment.h"

namespace os {
namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

bool HasWhiteSpace(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  });
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] && i < b.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return a[i] == '\0' && i == b.size();
}

// Drops separators at the end, keeping a lone "/".
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Splits a name at runs of separators of either kind.
std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < name.size()) {
    while (i < name.size() && IsSeparator(name[i])) ++i;
    size_t start = i;
    while (i < name.size() && !IsSeparator(name[i])) ++i;
    if (i > start) parts.push_back(name.substr(start, i - start));
  }
  return parts;
}

// The entry of a folder whose name equals `component` ignoring case; when
// several do, the first in byte order, so the choice does not depend on the
// order the file system lists them in.
bool FindIgnoringCase(const std::string& folder, const std::string& component, std::string& found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (!EqualIgnoringCase(entry->d_name, component)) continue;
    if (!any || std::strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
    any = true;
  }
  closedir(dir);
  return any;
}

// A native path made absolute against the working folder, without "." parts
// or doubled separators. ".." is kept: the file system resolves it through
// links correctly, which a textual cut would not.
std::string AbsolutePath(const std::string& native) {
  std::string base;
  if (native.empty() || native[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return {};
    base = cwd;
  }
  std::string result;
  for (const std::string& part : Components(base + "/" + native)) {
    if (part == ".") continue;
    result += '/';
    result += part;
  }
  return result.empty() ? "/" : result;
}

// Creates a folder and its missing parents with the given mode; true when the
// folder is there afterwards.
// Creates every missing folder of the path; with exact, each new folder gets
// the mode whatever the umask.
bool MakeFolders(const std::string& path, mode_t mode, bool exact = true) {
  if (path.empty()) return false;
  std::string current = path[0] == '/' ? "" : ".";
  for (const std::string& part : Components(path)) {
    current += '/';
    current += part;
    if (mkdir(current.c_str(), mode) == 0) {
      // The creation mode is narrowed by the umask; set it exactly.
      if (exact) chmod(current.c_str(), mode);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Name of the cache folder, without creating it.
std::string CacheFolderName(const char* program) {
  if (!program || !*program || std::strchr(program, '/')) return {};
  std::string base = EnvironmentVariable("XDG_CACHE_HOME");
  // Relative values are not valid base folders and are ignored.
  if (base.empty() || base[0] != '/') {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    base = home + "/.cache";
  }
  return WithoutTrailingSeparators(base) + "/" + program;
}

std::string ShortLinkFolderName(const char* program) {
  const std::string cache = CacheFolderName(program);
  return cache.empty() ? std::string() : AbsolutePath(cache) + "/short";
}

// Stable 64-bit FNV-1a hash: the same path gives the same link name in every
// run and on every machine.
uint64_t StableHash(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Name of the link standing for `absolute`: the hash, and the target's
// extension when it has one without white space, so that programs that judge
// a file by its extension still see it.
std::string ShortLinkName(const std::string& absolute) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(StableHash(absolute)));
  std::string name = hex;
  const size_t slash = absolute.rfind('/');
  const size_t dot = absolute.rfind('.');
  if (dot != std::string::npos && dot > slash + 1) {
    const std::string extension = absolute.substr(dot);
    if (!HasWhiteSpace(extension) && extension.size() <= 16) name += extension;
  }
  return name;
}

bool ReadLink(const std::string& link, std::string& target) {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) < buffer.size()) {
      target.assign(buffer.data(), static_cast<size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Makes (or reuses) the link `link` pointing to `target`.
bool PlaceLink(const std::string& target, const std::string& link) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (symlink(target.c_str(), link.c_str()) == 0) return true;
    if (errno != EEXIST) return false;
    std::string existing;
    if (ReadLink(link, existing) && existing == target) return true;
    // Something else has the name (a stale entry): replace it.
    if (unlink(link.c_str()) != 0) return false;
  }
  return false;
}

void ListInto(const std::string& folder, const std::string& prefix, std::vector<std::string>& files) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    const std::string full = folder + "/" + name;
    struct stat info {};
    if (lstat(full.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      ListInto(full, prefix + name + "/", files);
    } else if (S_ISLNK(info.st_mode)) {
      // A link counts when it leads to a file; links to folders could loop.
      if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.push_back(prefix + name);
    } else if (S_ISREG(info.st_mode)) {
      files.push_back(prefix + name);
    }
  }
}

}  // namespace

std::string ProgramPath() {
  std::string path;
  if (!ReadLink("/proc/self/exe", path)) return {};
  return path;
}

namespace {
// The folder a tool asked to stand for the program's folder; empty: the real one.
std::string g_programFolderOverride;
}  // namespace

void OverrideProgramFolder(const std::string& folder) {
  g_programFolderOverride = folder;
}

std::string ProgramFolder() {
  if (!g_programFolderOverride.empty()) return g_programFolderOverride;
  const std::string path = ProgramPath();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string PathWithExtension(const std::string& path, const char* extension) {
  const size_t separator = path.find_last_of("/\\");
  const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const size_t dot = path.rfind('.');
  std::string result = (dot != std::string::npos && dot > nameStart) ? path.substr(0, dot) : path;
  if (extension && *extension == '.') ++extension;
  if (extension && *extension) {
    result += '.';
    result += extension;
  }
  return result;
}

std::string ProgramPathWithExtension(const char* extension) {
  const std::string path = ProgramPath();
  return path.empty() ? std::string() : PathWithExtension(path, extension);
}

std::string SystemDirectory(const char* variable) {
  std::string folder = variable && *variable ? EnvironmentVariable(variable) : std::string();
  if (folder.empty()) {
    folder = EnvironmentVariable("XDG_DATA_HOME");
    // Relative values are not valid base folders and are ignored.
    if (folder.empty() || folder[0] != '/') {
      const std::string home = HomeFolder();
      folder = home.empty() ? std::string() : home + "/.local/share";
    }
  }
  return WithoutTrailingSeparators(folder);
}

std::string CacheFolder(const char* program) {
  const std::string folder = CacheFolderName(program);
  if (!folder.empty()) MakeFolders(folder, 0700);
  return folder;
}

bool IsAbsoluteName(const char* name) {
  if (!name || !name[0]) return false;
  return name[0] == '/' || name[1] == ':';
}

std::string NativePath(const std::string& name) {
  const std::vector<std::string> parts = Components(name);
  const bool absolute = !name.empty() && IsSeparator(name.front());
  if (parts.empty()) return absolute ? "/" : "";

  std::string result = absolute ? "/" : "";
  bool resolving = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i];
    if (resolving && part != "." && part != "..") {
      struct stat info {};
      if (lstat((result + part).c_str(), &info) != 0) {
        std::string found;
        if (FindIgnoringCase(result, part, found))
          part = found;
        else
          resolving = false;  // nothing below a missing folder can exist
      }
    }
    result += part;
    if (i + 1 < parts.size()) result += '/';
  }
  if (IsSeparator(name.back())) result += '/';
  return result;
}

std::string ShortPath(const std::string& path, const char* program) {
  const std::string native = NativePath(path);
  struct stat info {};
  if (native.empty() || stat(native.c_str(), &info) != 0) return {};
  const std::string absolute = AbsolutePath(native);
  if (absolute.empty()) return {};
  if (!HasWhiteSpace(absolute)) return absolute;

  // The link folder and the cache folder above it are private to the user.
  const std::string folder = ShortLinkFolderName(program);
  if (!folder.empty() && MakeFolders(folder, 0700)) {
    const std::string link = folder + "/" + ShortLinkName(absolute);
    if (PlaceLink(absolute, link)) return link;
  }
  // Without a link the path still names the file; keep it rather than lose it.
  return absolute;
}

std::string LongPath(const std::string& path, const char* program) {
  const std::string native = NativePath(path);
  if (native.empty()) return path;
  const std::string absolute = AbsolutePath(native);
  const size_t slash = absolute.rfind('/');
  const std::string folder = ShortLinkFolderName(program);
  if (folder.empty() || slash == std::string::npos || absolute.compare(0, slash, folder) != 0 ||
      slash != folder.size())
    return path;
  std::string target;
  if (!ReadLink(absolute, target)) return path;
  return target;
}

bool PathExists(const std::string& path) {
  const std::string native = NativePath(path);
  struct stat info {};
  return !native.empty() && stat(native.c_str(), &info) == 0;
}

bool MakeFolder(const std::string& path) {
  const std::string native = NativePath(path);
  if (native.empty()) return false;
  if (mkdir(native.c_str(), 0777) == 0) return true;
  struct stat info {};
  return errno == EEXIST && stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeFolderPath(const std::string& path) {
  return MakeFolders(NativePath(path), 0777, false);
}

std::vector<std::string> ListFilesRecursively(const std::string& folder) {
  std::vector<std::string> files;
  const std::string native = NativePath(folder);
  if (native.empty()) return files;
  ListInto(WithoutTrailingSeparators(native), "", files);
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace os

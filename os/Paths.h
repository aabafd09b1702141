#pragma once
// Folders and paths of the platform: where the program lives, where the shared
// folder and the cache are, and how a data name with backslashes becomes a
// native path.
#include <string>
#include <vector>

namespace os {

// Full path of the running program (empty when it cannot be told).
std::string ProgramPath();
// Folder of the running program, without a trailing separator.
std::string ProgramFolder();
// From now on ProgramFolder gives folder (absolute, without a trailing
// separator); empty gives the real one again. For a tool that stands in for
// the program of a theme folder, so that names resolve as they do for it.
void OverrideProgramFolder(const std::string& folder);
// The program's path with its extension replaced by `extension` (appended when
// the file name has none): "player" with "dat" gives "player.dat".
std::string ProgramPathWithExtension(const char* extension);
// Any path with its extension replaced the same way. A dot in a folder name,
// or a file name's leading dot, is not an extension.
std::string PathWithExtension(const std::string& path, const char* extension);

// The system directory: the folder the environment variable `variable`
// names when it is set, else $XDG_DATA_HOME, else ~/.local/share. Never ends
// with a separator.
std::string SystemDirectory(const char* variable);
// The cache folder of a program ($XDG_CACHE_HOME/<program>, default
// ~/.cache/<program>), created with mode 0700 when missing.
std::string CacheFolder(const char* program);

// True when a data name is absolute: it begins with '/' or its second
// character is ':'.
bool IsAbsoluteName(const char* name);

// Turns a data name into a native path: runs of backslashes become one slash,
// and a component that does not exist as written is matched ignoring case
// against the entries of its folder. Components that match nothing are kept
// as written, so the result can name a file that is still to be created.
std::string NativePath(const std::string& name);

// Short form of an existing path: the absolute path itself when it holds no
// white space, else a link without white space in the "short" folder of the
// program's cache folder that points to it. Empty when the path does not
// exist.
std::string ShortPath(const std::string& path, const char* program);
// Long form: the target of a link made by ShortPath, else the path unchanged.
std::string LongPath(const std::string& path, const char* program);

// True when the path (native or data name) names an existing file or folder.
bool PathExists(const std::string& path);
// Creates one folder (parents must exist); false when it failed and is not there.
bool MakeFolder(const std::string& path);
// Creates the folder and every missing one above it with the usual mode;
// false when it is not there afterwards.
bool MakeFolderPath(const std::string& path);

// Every file below a folder, its sub-folders included, as names relative to
// the folder with '/' between components, in sorted order. Links to folders
// are not followed. Empty when the folder cannot be read.
std::vector<std::string> ListFilesRecursively(const std::string& folder);

}  // namespace os

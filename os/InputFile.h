#pragma once
// Opening a file to read it, for every reader of the programs and the tool,
// and the log's file. Only a regular file is opened: a pipe, a device, a
// socket or a folder under a file's name is refused at once, without ever
// waiting on it (opening a pipe that nobody writes to would otherwise block
// forever, and a device such as /dev/zero never ends).
#include <cstdio>
#include <string>

namespace os {

// The open file, or null with the reason in error (when given) for a missing
// or unreadable file and for anything that is not a regular file.
std::FILE* OpenInputFile(const std::string& path, std::string* error = nullptr);

// The same rule for a file written as it goes (a log): opened to append to,
// or emptied first, and created when missing; anything that is not a
// regular file is refused at once.
std::FILE* OpenOutputFile(const std::string& path, bool append, std::string* error = nullptr);

}  // namespace os

#pragma once
// Reading the tool's input files whole. Only regular files are read (a pipe
// or a device such as /dev/zero is refused at once), and nothing grows
// without bound: a file larger than the engine's formats can be, or a text
// line longer than any author writes, is refused with the reason.
#include <cstddef>
#include <string>
#include <vector>

// The largest input file the tool reads: the engine's file sizes are int32.
constexpr size_t kMaxInputBytes = 0x7FFFFFFF;
// The longest line of an author's text file (OBJ, materials, particle description).
constexpr size_t kMaxTextLine = 65536;
// The largest author's text file.
constexpr size_t kMaxTextBytes = 256u * 1024u * 1024u;

// The bytes of the file; false with the reason in error.
bool ReadInputBytes(const std::string& path, std::vector<unsigned char>& bytes, std::string& error,
                    size_t limit = kMaxInputBytes);
// The text of the file, every line at most kMaxTextLine characters; false with
// the reason (naming the first line too long) in error.
bool ReadInputText(const std::string& path, std::string& text, std::string& error);

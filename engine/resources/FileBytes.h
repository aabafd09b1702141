#pragma once
// Writing a finished file in one go, for the writers of the engine's formats
// (pack, surface, model and particle files) that the tools and tests use.
#include <string>
#include <vector>

// Writes bytes to path (a native path), replacing the file atomically; false
// with the reason in error, the old file untouched, when it cannot be written.
bool WriteBytesToFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);

#pragma once
// Writes pack files: entries in the order given, names with backslashes (at
// most 255 bytes each), everything after the header inverted.
#include <cstdint>
#include <string>
#include <vector>

class CPackWriter {
 public:
  struct SEntry {
    std::string name;
    std::vector<unsigned char> data;
  };

  // Adds an entry; slashes in the name become backslashes. False (nothing
  // added) when the name is empty or longer than 255 bytes.
  bool Add(const std::string& name, const void* data, size_t size);
  bool Add(const std::string& name, const std::string& data) { return Add(name, data.data(), data.size()); }

  // The whole pack file; false with a reason when it would not fit the
  // format's 32-bit sizes.
  bool Build(std::vector<unsigned char>& out, std::string& error) const;
  // Builds and writes the pack to a native path.
  bool WriteTo(const std::string& path, std::string& error) const;

  const std::vector<SEntry>& GetEntries() const { return m_entries; }

 private:
  std::vector<SEntry> m_entries;
};

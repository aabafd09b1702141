// Writing pack files.
#include "engine/resources/PackWriter.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/resources/FileBytes.h"
#include "engine/resources/PackFile.h"

namespace {

void PutLittleEndian32(std::vector<unsigned char>& out, uint32_t value) {
  // Lowest byte first: 0x12345678 is appended as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

bool CPackWriter::Add(const std::string& name, const void* data, size_t size) {
  // The name's length is stored in a single byte, hence the limit of 255.
  if (name.empty() || name.size() > 255) return false;
  SEntry entry;
  entry.name = name;
  for (char& c : entry.name)
    if (c == '/') c = '\\';
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // With size 0 the pointer is not used, so data may then be null.
  if (size > 0) entry.data.assign(bytes, bytes + size);
  m_entries.push_back(std::move(entry));
  return true;
}

bool CPackWriter::Build(std::vector<unsigned char>& out, std::string& error) const {
  out.clear();
  // Summed in 64 bits so the limit check below sees the true size. One entry "a.txt" with 10 bytes
  // of data gives 17 + 1 + 5 + 8 + 10 = 41.
  uint64_t total = CPackFile::kHeaderSize + 4;
  for (const SEntry& e : m_entries) total += 1 + e.name.size() + 8 + e.data.size();
  if (m_entries.size() > static_cast<size_t>(CPackFile::kMaxEntries)) {
    error = "too many files for one pack (at most 65536)";
    return false;
  }
  if (total > static_cast<uint64_t>(INT32_MAX)) {
    error = "the pack would be larger than 2 GiB";
    return false;
  }
  out.reserve(static_cast<size_t>(total));
  PutLittleEndian32(out, static_cast<uint32_t>(total));
  out.insert(out.end(), {'O', 'V', 'P', 'A', 'K'});
  PutLittleEndian32(out, static_cast<uint32_t>(CPackFile::kVersion));

  PutLittleEndian32(out, static_cast<uint32_t>(m_entries.size()));
  // While the names are written, offset also counts 8 bytes for each entry record, so after this
  // loop it is where the data begins: 31 for a single entry named "a.txt". The next loop then
  // advances it by each entry's size, in the order the data is appended.
  uint64_t offset = CPackFile::kHeaderSize + 4;
  for (const SEntry& e : m_entries) {
    out.push_back(static_cast<unsigned char>(e.name.size()));
    out.insert(out.end(), e.name.begin(), e.name.end());
    offset += 1 + e.name.size() + 8;
  }
  for (const SEntry& e : m_entries) {
    PutLittleEndian32(out, static_cast<uint32_t>(offset));
    PutLittleEndian32(out, static_cast<uint32_t>(e.data.size()));
    offset += e.data.size();
  }
  for (const SEntry& e : m_entries) out.insert(out.end(), e.data.begin(), e.data.end());
  // Inverting comes last and starts behind the header, which CPackFile::Load reads before it turns
  // inversion on.
  for (size_t i = CPackFile::kHeaderSize; i < out.size(); ++i) out[i] = static_cast<unsigned char>(~out[i]);
  return true;
}

bool CPackWriter::WriteTo(const std::string& path, std::string& error) const {
  std::vector<unsigned char> bytes;
  // A failed build returns before the file at path is touched.
  if (!Build(bytes, error)) return false;
  return WriteBytesToFile(path, bytes, error);
}

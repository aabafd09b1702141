// The installed-product catalogue: reader, lookups and the writer used by the
// installer tool.
#include "shared/catalogue/ProductCatalogue.h"

#include <cstdio>
#include <cstring>

#include "os/AtomicFile.h"
#include "os/Paths.h"
#include "shared/base/LittleEndian.h"
#include "shared/base/Product.h"
#include "shared/base/Text.h"
#include "shared/catalogue/FileCore.h"

namespace {

// Compares at most `limit` characters of both texts, ignoring ASCII case.
bool EqualIgnoringCase(const char* a, const char* b, size_t limit) {
  for (size_t i = 0; i < limit; ++i) {
    if (ascii::LowerAscii(a[i]) != ascii::LowerAscii(b[i])) return false;
    // Both characters are equal here, so a '\0' in a means b ends at the same place. Running out
    // of limit instead also counts as a match, which lets a short name fit a longer one.
    if (a[i] == '\0') return true;
  }
  return true;
}

// The two texts fill the record after its four integers: name at bytes 16 to 271, folder at 272 to
// 527.
void DecodeRecord(const unsigned char* raw, SProductRecord& record) {
  record.kind = le::GetI32(raw + 0);
  record.reserved = le::GetI32(raw + 4);
  record.productId = le::GetI32(raw + 8);
  record.version = le::GetI32(raw + 12);
  std::memcpy(record.name, raw + 16, sizeof(record.name));
  std::memcpy(record.folder, raw + 272, sizeof(record.folder));
  // A field without a terminator ends at its last byte.
  record.name[sizeof(record.name) - 1] = '\0';
  record.folder[sizeof(record.folder) - 1] = '\0';
}

// Uses the same offsets as DecodeRecord, and the two must change together or saved files no longer
// load correctly.
void EncodeRecord(const SProductRecord& record, unsigned char* raw) {
  le::PutI32(raw + 0, record.kind);
  le::PutI32(raw + 4, record.reserved);
  le::PutI32(raw + 8, record.productId);
  le::PutI32(raw + 12, record.version);
  std::memcpy(raw + 16, record.name, sizeof(record.name));
  std::memcpy(raw + 272, record.folder, sizeof(record.folder));
}

void Complement(unsigned char* bytes, size_t length) {
  // The operator ~ works on an int, so the cast keeps the low byte: 0x0F becomes 0xF0, and a
  // second pass restores 0x0F.
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(~bytes[i]);
}

}  // namespace

std::string CProductCatalogue::DefaultPath() {
  char name[256];
  std::snprintf(name, sizeof(name), "%s\\Tavrin\\DataBase\\products.dat",
                os::SystemDirectory(product::kSystemDirectoryVariable).c_str());
  return os::NativePath(name);
}

bool CProductCatalogue::Load() {
  return Load(DefaultPath());
}

bool CProductCatalogue::Load(const std::string& path) {
  // Emptied before the open, so a failed load shows no records of an earlier file. IsComplete is
  // true then, and only the return value tells of the failure.
  m_count = 0;
  m_formatWord = 0;
  m_announced = 0;
  m_complete = true;
  // Allocated once at full capacity and reused by later loads, which overwrite what pointers from
  // Name, Folder or Records refer to.
  if (!m_records) m_records = new SProductRecord[kCapacity]();

  CPlainFile file;
  if (!file.Open(path.c_str(), CFileCore::kModeRead, false)) return false;
  file.SetInverted(true);

  unsigned char header[kHeaderSize];
  if (!file.Read(header, kHeaderSize)) {
    // The file was opened but is too short for a header: the result is still true, with no records
    // and IsComplete false.
    m_complete = false;
    file.Close();
    return true;
  }
  m_formatWord = le::GetI32(header);
  m_announced = le::GetI32(header + 4);

  // m_announced keeps the raw number while wanted is clamped to the array: 2000 gives 1024 and -3
  // gives 0, both marked incomplete.
  int32_t wanted = m_announced;
  if (wanted < 0 || wanted > kCapacity) m_complete = false;
  if (wanted < 0) wanted = 0;
  if (wanted > kCapacity) wanted = kCapacity;

  // Record by record, so a record cut short by the end of the file is dropped
  // and every record kept was read whole.
  unsigned char raw[kRecordSize];
  while (m_count < wanted) {
    if (!file.Read(raw, kRecordSize)) {
      m_complete = false;
      break;
    }
    DecodeRecord(raw, m_records[m_count]);
    ++m_count;
  }
  file.Close();
  return true;
}

void CProductCatalogue::Release() {
  delete[] m_records;
  m_records = nullptr;
  m_count = 0;
  m_formatWord = 0;
  m_announced = 0;
  m_complete = true;
}

int32_t CProductCatalogue::FindByName(const char* name, int32_t kind) const {
  if (!name) return -1;
  // A private copy, so the '~' can be cut off without touching the caller's text; a name over 255
  // characters is shortened.
  char query[256];
  std::snprintf(query, sizeof(query), "%s", name);
  const size_t length = std::strlen(query);

  // A short name: both sides are compared on the characters before the '~'.
  size_t limit = sizeof(query);
  if (length >= 2 && query[length - 2] == '~') {
    // A short name with nothing before the '~' names no product.
    if (length == 2) return -1;
    // EMBERL~1 has 8 characters: the '~' at index 6 becomes the end and limit is 6, so only EMBERL
    // is compared.
    query[length - 2] = '\0';
    limit = length - 2;
  }

  for (int32_t i = 0; i < m_count; ++i) {
    if (m_records[i].kind != kind) continue;
    if (EqualIgnoringCase(query, m_records[i].name, limit)) return i;
  }
  return -1;
}

int32_t CProductCatalogue::FindById(int32_t productId) const {
  for (int32_t i = 0; i < m_count; ++i)
    if (m_records[i].productId == productId) return i;
  return -1;
}

const SProductRecord* CProductCatalogue::At(int32_t index) const {
  // Before a load and after Release m_count is 0, so this check also keeps a null m_records from
  // being indexed.
  if (index < 0 || index >= m_count) return nullptr;
  return &m_records[index];
}

int32_t CProductCatalogue::Kind(int32_t index) const {
  const SProductRecord* record = At(index);
  // 0 is also the screensaver kind, so callers must test the index for -1 rather than this value.
  return record ? record->kind : 0;
}

int32_t CProductCatalogue::ProductId(int32_t index) const {
  const SProductRecord* record = At(index);
  return record ? record->productId : 0;
}

int32_t CProductCatalogue::Version(int32_t index) const {
  const SProductRecord* record = At(index);
  return record ? record->version : 0;
}

const char* CProductCatalogue::Name(int32_t index) const {
  const SProductRecord* record = At(index);
  return record ? record->name : "";
}

const char* CProductCatalogue::Folder(int32_t index) const {
  const SProductRecord* record = At(index);
  return record ? record->folder : "";
}

bool SaveCatalogue(const std::string& path, const SProductRecord* records, int32_t count, int32_t formatWord,
                   std::string* error) {
  std::string reason;
  if (count < 0 || count > CProductCatalogue::kCapacity || (count > 0 && !records)) {
    if (error) *error = "the record count is outside 0..1024";
    return false;
  }
  os::CAtomicFile file;
  if (!file.Open(path, reason)) {
    if (error) *error = reason;
    return false;
  }
  unsigned char header[CProductCatalogue::kHeaderSize];
  le::PutI32(header, formatWord);
  le::PutI32(header + 4, count);
  Complement(header, sizeof(header));
  file.Write(header, sizeof(header));
  unsigned char raw[CProductCatalogue::kRecordSize];
  for (int32_t i = 0; i < count; ++i) {
    EncodeRecord(records[i], raw);
    // Complemented in the scratch buffer, leaving the caller's records unchanged; raw is encoded
    // anew for each record.
    Complement(raw, sizeof(raw));
    if (!file.Write(raw, sizeof(raw))) break;
  }
  // A failed record write only ends the loop; the result and the reason come from Commit.
  if (file.Commit(reason)) return true;
  if (error) *error = reason;
  return false;
}

#pragma once
// The installed-product catalogue "products.dat" in the DataBase folder of the
// shared folder Tavrin, read by both programs. Every byte of the file is
// stored complemented; the header is a format word and the record count,
// followed by that many 528-byte records.
#include <cstdint>
#include <string>

struct SProductRecord {
  int32_t kind;       // 0 = screensaver, 1 = animated wallpaper
  int32_t reserved;   // not interpreted
  int32_t productId;  // the product number, "%0.4d" in file names
  int32_t version;    // installed version times 100
  char name[256];     // base name of the product's files
  char folder[256];   // installation folder, ends with the separator
};
static_assert(sizeof(SProductRecord) == 528, "a catalogue record is 528 bytes");

class CProductCatalogue {
 public:
  static constexpr int32_t kCapacity = 1024;
  static constexpr int32_t kRecordSize = 528;
  static constexpr int32_t kHeaderSize = 8;

  CProductCatalogue() = default;
  ~CProductCatalogue() { Release(); }
  CProductCatalogue(const CProductCatalogue&) = delete;
  CProductCatalogue& operator=(const CProductCatalogue&) = delete;

  // Reads "<system dir>/Tavrin/DataBase/products.dat". A file that cannot be
  // opened leaves the catalogue empty. True when the file was opened.
  bool Load();
  // The same from a native path.
  bool Load(const std::string& path);
  void Release();

  // Index of the first record of that kind whose name matches, or -1. A
  // query whose second-to-last character is '~' (a short name such as
  // EMBERL~1) matches every name that begins with the text before the '~';
  // otherwise the whole name must match. Case is ignored either way.
  int32_t FindByName(const char* name, int32_t kind) const;
  // Index of the first record with that product id, or -1.
  int32_t FindById(int32_t productId) const;

  // The record's fields; an index that no lookup returned gives 0 or "".
  int32_t Kind(int32_t index) const;
  int32_t ProductId(int32_t index) const;
  int32_t Version(int32_t index) const;
  const char* Name(int32_t index) const;
  const char* Folder(int32_t index) const;

  int32_t Count() const { return m_count; }
  const SProductRecord* Records() const { return m_records; }
  // The format word of the file last read (0 when none was read).
  int32_t FormatWord() const { return m_formatWord; }
  // False when the file announced more records than it holds, a negative
  // count or more than the capacity: what was read whole is kept.
  bool IsComplete() const { return m_complete; }
  // The record count the file announced (0 when no header was read).
  int32_t AnnouncedCount() const { return m_announced; }

  // The native path of "<system dir>/Tavrin/DataBase/products.dat".
  static std::string DefaultPath();

 private:
  const SProductRecord* At(int32_t index) const;

  SProductRecord* m_records = nullptr;
  int32_t m_count = 0;
  int32_t m_formatWord = 0;
  int32_t m_announced = 0;
  bool m_complete = true;
};

// Writes a catalogue file: the format word, the count and the records, every
// byte complemented. The file is saved atomically (os::CAtomicFile), so a
// failed write leaves the old file as it was. False, with the reason in error
// when given, when the count is outside 0..1024 or the file cannot be written.
// A change of a catalogue other programs may change too is made under an
// os::CFileLock held from its reading to this save.
bool SaveCatalogue(const std::string& path, const SProductRecord* records, int32_t count,
                   int32_t formatWord = 0, std::string* error = nullptr);

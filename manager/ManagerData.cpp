// The manager's data store and the readers of the DataBase text files.
#include "manager/ManagerData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/Paths.h"
#include "shared/base/Product.h"
#include "shared/base/Text.h"
#include "shared/catalogue/FileCore.h"

namespace {

// 0 for "ss", 1 for "ad" (any case), -1 for every other kind.
int KindIndex(const char* kind) {
  // A null kind counts as an unknown one, so CountOf and EntryAt turn it away before any listing
  // entry is compared with it.
  if (!kind) return -1;
  if (ascii::EqualsIgnoreCase(kind, "ss")) return 0;
  if (ascii::EqualsIgnoreCase(kind, "ad")) return 1;
  return -1;
}

// Taking the field as an array reference keeps sizeof at 256; with a plain pointer it would be the
// pointer's size. Longer text is cut to 255 characters and the result is always terminated.
void CopyText(char (&field)[256], const char* text) {
  std::snprintf(field, sizeof(field), "%s", text);
}

// atoi of the characters [start, start + length) of a token, never reading
// past the token's end.
int NumberAt(const char* token, size_t start, size_t length) {
  char part[8] = {0};
  const size_t size = std::strlen(token);
  // A token too short to reach the part gives 0. For "2005.1" the month at 5 becomes 1, because
  // the length is cut from 2 to 1, and the day at 8 becomes 0.
  if (start >= size) return 0;
  if (length > size - start) length = size - start;
  // One byte of the zeroed buffer stays free as the terminator atoi needs.
  if (length >= sizeof(part)) length = sizeof(part) - 1;
  std::memcpy(part, token + start, length);
  return std::atoi(part);
}

// The rating for an average: the average plus one half, truncated toward
// zero. False when that has no int32 value.
bool RatingOf(float average, int32_t& rating) {
  // 3.5 becomes 4.0 and gives 4, 3.4 becomes 3.9 and gives 3, and -1.2 becomes -0.7 and gives 0.
  const double value = static_cast<double>(average) + 0.5;
  // The check has to come before the cast, because converting a NaN or an out-of-range double to
  // an integer is undefined. The limits lie one beyond the int32 range at the bottom and at its
  // first excess value at the top, since truncation still brings -2147483648.5 into range.
  if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return false;
  rating = static_cast<int32_t>(value);
  return true;
}

}  // namespace

std::string CManagerData::DataBasePath(const char* file) {
  char name[256];
  std::snprintf(name, sizeof(name), "%s\\Tavrin\\DataBase\\%s",
                os::SystemDirectory(product::kSystemDirectoryVariable).c_str(), file);
  return os::NativePath(name);
}

// -1 means "not counted yet"; 0 could not, being a valid count. Code that changes the listing or
// the installed flags must call this, or CountOf keeps answering from the old state.
void CManagerData::ClearCounts() {
  for (auto& kind : m_counts) kind[0] = kind[1] = -1;
}

void CManagerData::ReadCatalogue() {
  m_catalogue.Load();
}

void CManagerData::ReadCatalogue(const std::string& path) {
  m_catalogue.Load(path);
}

void CManagerData::ReadListing() {
  ReadListing(DataBasePath("update.txt"));
}

void CManagerData::ReadListing(const std::string& path) {
  // Everything tied to the old listing goes before the file is opened, so a failed open leaves an
  // empty listing. The installed flags are indexed by listing position and would otherwise
  // describe the wrong entries.
  m_listingCount = 0;
  m_installed.reset();
  ClearCounts();
  // The array is allocated once at full capacity and reused by later reads until Release frees it.
  if (!m_listing) m_listing = std::make_unique<SListedProduct[]>(kListingCapacity);

  CPlainFile file;
  if (!file.Open(path.c_str(), CFileCore::kModeRead, false)) return;
  // Entries after the 1024th are left unread.
  while (!file.IsAtEnd() && m_listingCount < kListingCapacity) {
    const char* kind = file.ReadToken();
    // Only white space or comments were left.
    if (kind[0] == '\0') break;
    SListedProduct& entry = m_listing[m_listingCount];
    entry = SListedProduct{};
    // The kind is copied before the next read, so the entry does not depend on how long the reader
    // keeps a token.
    CopyText(entry.kind, kind);
    entry.productId = file.ReadInt();
    entry.version = file.ReadInt();
    CopyText(entry.title, file.ReadToken());
    // ReadVoting overwrites this default only where it finds a usable average.
    entry.rating = 1;
    ++m_listingCount;
  }
  file.Close();
}

void CManagerData::ReadVoting() {
  ReadVoting(DataBasePath("voting.txt"));
}

// Reads pairs of product id and average into the present listing, so ReadListing has to run first.
// A missing file leaves the ratings as they are.
void CManagerData::ReadVoting(const std::string& path) {
  CPlainFile file;
  if (!file.Open(path.c_str(), CFileCore::kModeRead, false)) return;
  while (!file.IsAtEnd()) {
    const char* idToken = file.ReadToken();
    if (idToken[0] == '\0') break;
    const int32_t productId = CFileCore::TextToInt(idToken);
    const char* averageToken = file.ReadToken();
    // An id at the end of the file without its average is dropped.
    if (averageToken[0] == '\0') break;
    const float average = CFileCore::TextToFloat(averageToken);
    // Only the first listing entry with the id is rated. When the file names an id twice, the
    // later usable average wins; an id that is not listed is skipped.
    for (int32_t i = 0; i < m_listingCount; ++i) {
      if (m_listing[i].productId != productId) continue;
      int32_t rating = 0;
      if (RatingOf(average, rating)) m_listing[i].rating = rating;
      break;
    }
  }
  file.Close();
}

// Joins the catalogue to the listing by product id, so both must have been read. The cached counts
// are dropped because the flags they depend on are rebuilt here.
void CManagerData::MarkInstalled() {
  ClearCounts();
  // make_unique zeroes the array, so every entry starts as not installed. At least one byte is
  // requested even for an empty listing.
  m_installed = std::make_unique<uint8_t[]>(static_cast<size_t>(m_listingCount > 0 ? m_listingCount : 1));
  for (int32_t i = 0; i < m_listingCount; ++i) {
    const int32_t record = m_catalogue.FindById(m_listing[i].productId);
    if (record < 0) continue;
    m_installed[i] = 1;
    // This replaces the offered version, which is then gone until the listing is read again.
    m_listing[i].version = m_catalogue.Version(record);
  }
}

void CManagerData::ReadNews() {
  ReadNews(DataBasePath("news.txt"));
}

void CManagerData::ReadNews(const std::string& path) {
  m_newsCount = 0;
  if (!m_news) m_news = std::make_unique<SNewsItem[]>(kNewsCapacity);

  CPlainFile file;
  if (!file.Open(path.c_str(), CFileCore::kModeRead, false)) return;
  int32_t announced = file.ReadInt();
  // The first number in the file announces how many items follow. It is capped at the array's 16
  // places; zero or a negative number reads no items.
  if (announced > kNewsCapacity) announced = kNewsCapacity;
  while (m_newsCount < announced) {
    // The date as yyyy.mm.dd; the separators may be any characters.
    const char* date = file.ReadToken();
    // A file with fewer items than announced ends here, and m_newsCount holds the number really
    // read.
    if (date[0] == '\0') break;
    SNewsItem& item = m_news[m_newsCount];
    item = SNewsItem{};
    // The parts are taken at fixed places: "2007.03.15" gives 2007 from 0, 3 from 5 and 15 from 8.
    // Month and day therefore need two digits each.
    item.year = NumberAt(date, 0, 4);
    item.month = NumberAt(date, 5, 2);
    item.day = NumberAt(date, 8, 2);
    CopyText(item.text, file.ReadToken());
    CopyText(item.link, file.ReadToken());
    if (item.link[0] == '\0') CopyText(item.link, "nolink");
    // Only the text is changed; underscores in the link are kept.
    for (char* c = item.text; *c; ++c)
      if (*c == '_') *c = ' ';
    ++m_newsCount;
  }
  file.Close();
}

// The store can be filled again afterwards, as ReadListing and ReadNews allocate their arrays when
// they find none. The current screensaver and wallpaper are forgotten too, with -1 standing for
// none set.
void CManagerData::Release() {
  m_catalogue.Release();
  m_listing.reset();
  m_listingCount = 0;
  m_installed.reset();
  ClearCounts();
  m_news.reset();
  m_newsCount = 0;
  m_currentScreensaver = -1;
  m_currentWallpaper = -1;
  m_iconPath[0] = '\0';
}

bool CManagerData::Matches(int32_t entry, const char* kind, bool installed) const {
  // Until MarkInstalled has run there are no flags, and every entry counts as not installed. The
  // caller must keep entry within the listing.
  const bool flag = m_installed && m_installed[entry] != 0;
  return flag == installed && ascii::EqualsIgnoreCase(m_listing[entry].kind, kind);
}

int32_t CManagerData::CountEntries(const char* kind, bool installed) const {
  int32_t count = 0;
  for (int32_t i = 0; i < m_listingCount; ++i)
    if (Matches(i, kind, installed)) ++count;
  return count;
}

int32_t CManagerData::CountOf(const char* kind, bool installed) {
  const int index = KindIndex(kind);
  if (index < 0) return 0;
  // The reference points into the cache, so the count stored below is kept for later calls: "ad"
  // with installed false uses m_counts[1][0].
  int32_t& cached = m_counts[index][installed ? 1 : 0];
  if (cached < 0) cached = CountEntries(kind, installed);
  return cached;
}

// Walks the listing from the start on each call and counts the matches. With installed "ss"
// entries at places 0, 2 and 5, k = 1 passes over 0 and returns a copy of the entry at 2.
SListedProduct CManagerData::EntryAt(const char* kind, bool installed, int32_t k) const {
  if (KindIndex(kind) >= 0 && k >= 0) {
    int32_t seen = 0;
    for (int32_t i = 0; i < m_listingCount; ++i) {
      if (!Matches(i, kind, installed)) continue;
      if (seen == k) return m_listing[i];
      ++seen;
    }
  }
  return SListedProduct{};
}

bool CManagerData::IsInstalled(int32_t productId) const {
  // The search ends at the first entry with the id, even when its flag is clear. Before
  // MarkInstalled the answer is false.
  for (int32_t i = 0; i < m_listingCount; ++i)
    if (m_listing[i].productId == productId) return m_installed && m_installed[i] != 0;
  return false;
}

const char* CManagerData::IconPath(int32_t productId) {
  const std::string system = os::SystemDirectory(product::kSystemDirectoryVariable);
  char name[256];
  // The id in (at least) four digits.
  std::snprintf(name, sizeof(name), "%s\\Tavrin\\Icons\\ico_%.4d.bmp", system.c_str(), productId);
  std::string path = os::NativePath(name);
  if (!os::PathExists(path)) {
    std::snprintf(name, sizeof(name), "%s\\Tavrin\\Icons\\ico_0000.bmp", system.c_str());
    path = os::NativePath(name);
  }
  // The local string dies on return, so the text is copied into the member that the returned
  // pointer refers to.
  std::snprintf(m_iconPath, sizeof(m_iconPath), "%s", path.c_str());
  return m_iconPath;
}

SListedProduct CManagerData::ListingAt(int32_t index) const {
  // The range check also covers a released store, where the count is 0 and there is no array to
  // index.
  if (index < 0 || index >= m_listingCount) return SListedProduct{};
  return m_listing[index];
}

SNewsItem CManagerData::NewsAt(int32_t index) const {
  if (index < 0 || index >= m_newsCount) return SNewsItem{};
  return m_news[index];
}

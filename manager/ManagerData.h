#pragma once
// The manager's data store: the installed-product catalogue, the listing of
// the product family as offered online with its ratings and installed flags,
// the news, and the current screensaver and animated wallpaper.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/catalogue/ProductCatalogue.h"

// One entry of the listing "update.txt".
struct SListedProduct {
  char kind[256];     // "ss" screensaver, "ad" animated wallpaper, any case
  char title[256];    // display title, underscores stand for spaces
  int32_t productId;  // product number
  int32_t version;    // offered version times 100, the installed one when installed
  int32_t rating;     // 1 unless "voting.txt" gives a value
};
static_assert(sizeof(SListedProduct) == 524, "a listing entry is 524 bytes");

// One item of "news.txt".
struct SNewsItem {
  int32_t year;
  int32_t month;
  int32_t day;
  char text[256];  // underscores already turned into spaces
  char link[256];  // "nolink" when the item has none
};
static_assert(sizeof(SNewsItem) == 524, "a news item is 524 bytes");

class CManagerData {
 public:
  static constexpr int32_t kListingCapacity = 1024;
  static constexpr int32_t kNewsCapacity = 16;

  CManagerData() = default;
  ~CManagerData() { Release(); }
  CManagerData(const CManagerData&) = delete;
  CManagerData& operator=(const CManagerData&) = delete;

  // Reading steps of a data load, each from its file in the DataBase folder
  // or from a native path. A missing file gives an empty table.
  void ReadCatalogue();
  void ReadCatalogue(const std::string& path);
  void ReadListing();
  void ReadListing(const std::string& path);
  void ReadVoting();
  void ReadVoting(const std::string& path);
  // Marks the listing entries found in the catalogue as installed and gives
  // them the installed version.
  void MarkInstalled();
  void ReadNews();
  void ReadNews(const std::string& path);
  // Frees every table; the store is then empty.
  void Release();

  // Listing entries of kind "ss" or "ad" (any case) in that state; counted
  // once per load. Any other kind has no entries.
  int32_t CountOf(const char* kind, bool installed);
  // The k-th entry (from 0, in file order) of that kind and state; an entry
  // of zeros when there is none.
  SListedProduct EntryAt(const char* kind, bool installed, int32_t k) const;
  // The installed flag of the first listing entry with that id.
  bool IsInstalled(int32_t productId) const;
  // The native path of the product's icon, or of ico_0000.bmp when the
  // product has none. The text lives in a buffer the next call overwrites.
  const char* IconPath(int32_t productId);

  int32_t NewsCount() const { return m_newsCount; }
  SNewsItem NewsAt(int32_t index) const;

  int32_t CurrentScreensaver() const { return m_currentScreensaver; }
  int32_t CurrentWallpaper() const { return m_currentWallpaper; }
  void SetCurrentScreensaver(int32_t productId) { m_currentScreensaver = productId; }
  void SetCurrentWallpaper(int32_t productId) { m_currentWallpaper = productId; }

  const CProductCatalogue& Catalogue() const { return m_catalogue; }
  int32_t ListingCount() const { return m_listingCount; }
  // The entry at that place of the listing, in file order; zeros outside it.
  SListedProduct ListingAt(int32_t index) const;

  // Native path of a file of the DataBase folder: "update.txt", ...
  static std::string DataBasePath(const char* file);

 private:
  void ClearCounts();
  int32_t CountEntries(const char* kind, bool installed) const;
  bool Matches(int32_t entry, const char* kind, bool installed) const;

  CProductCatalogue m_catalogue;
  std::unique_ptr<SListedProduct[]> m_listing;
  int32_t m_listingCount = 0;
  std::unique_ptr<uint8_t[]> m_installed;
  int32_t m_counts[2][2] = {{-1, -1}, {-1, -1}};  // [ss, ad][not installed, installed]
  std::unique_ptr<SNewsItem[]> m_news;
  int32_t m_newsCount = 0;
  int32_t m_currentScreensaver = -1;
  int32_t m_currentWallpaper = -1;
  char m_iconPath[256] = {0};
};

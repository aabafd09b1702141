// The manager's data store: listing, ratings, installed flags, news, counts
// and icon paths, read from fixture files under a system directory of the
// test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "manager/ManagerData.h"
#include "tests/support/TempDir.h"

namespace {

// The record starts zeroed and strncpy copies at most size - 1 bytes, so name and folder stay
// terminated even when the source is too long.
SProductRecord Record(int32_t kind, int32_t id, int32_t version, const char* name) {
  SProductRecord r{};
  r.kind = kind;
  r.productId = id;
  r.version = version;
  std::strncpy(r.name, name, sizeof(r.name) - 1);
  std::strncpy(r.folder, "/opt/themes/", sizeof(r.folder) - 1);
  return r;
}

// Each test gets a fresh object of this class, hence an empty directory and an empty store of its
// own.
class ManagerDataTest : public ::testing::Test {
 protected:
  // data is already constructed when this runs, so the tests count on the system directory being
  // looked up when a file is read, not in the constructor.
  void SetUp() override { setenv("TAVRIN_SYSTEM_DIR", dir.Str().c_str(), 1); }
  // The environment belongs to the whole process; without this the next test in the program would
  // inherit a directory that is gone.
  void TearDown() override { unsetenv("TAVRIN_SYSTEM_DIR"); }

  void WriteDataBase(const char* file, const std::string& text) {
    WriteWholeFile(dir / ("Tavrin/DataBase/" + std::string(file)), text);
  }
  void WriteCatalogue(const std::vector<SProductRecord>& records) {
    std::filesystem::create_directories(dir / "Tavrin/DataBase");
    // A failed ASSERT leaves just this helper, not the test that called it, so the test would go
    // on without a catalogue.
    ASSERT_TRUE(SaveCatalogue(dir / "Tavrin/DataBase/products.dat", records.data(),
                              static_cast<int32_t>(records.size())));
  }
  // The order matters: votes and installed flags are put on listing entries, so ReadListing comes
  // before both, and MarkInstalled also needs the catalogue for ids and versions.
  void LoadAll() {
    data.ReadCatalogue();
    data.ReadListing();
    data.ReadVoting();
    data.MarkInstalled();
    data.ReadNews();
  }

  CTempDir dir;
  CManagerData data;
};

// Six entries remain: ids 7, 29, 12, 29, 40 and 8. The text also covers a comment after an entry,
// an entry commented out, slashes inside a title, a CR LF line end and a last line without a line
// end.
constexpr char kListing[] =
    "// the product family, one line each\n"
    "ss 7 100 Voda_Ravade\n"
    "AD 29 110 Emberlyn   // offered newer than installed\n"
    "//ss 50 100 Hidden\n"
    "ss 12 100 a//b\r\n"
    "ad 29 200 Emberlyn_Second\n"
    "xx 40 100 Other\n"
    "ss 8 100 Starfield\n"
    "// end of the listing";

// Each line is an id and its average vote. Id 99 is absent from the listing and must not create an
// entry there.
constexpr char kVoting[] =
    "7 2.5\n"
    "12 2.49\n"
    "29 4.6\n"
    "99 5\n";

TEST_F(ManagerDataTest, ListingWithRatingsAndInstalledEntries) {
  // The versions differ from the listed ones (110, 200 and 100) so that the entries show which
  // source their version came from.
  WriteCatalogue({Record(1, 29, 108, "Emberlyn"), Record(0, 12, 90, "Ab")});
  WriteDataBase("update.txt", kListing);
  WriteDataBase("voting.txt", kVoting);
  LoadAll();

  EXPECT_EQ(data.ListingCount(), 6);  // comments and the end of the file add no entries
  // Kinds compare without regard to case. Entry 40 is in the listing, but its kind "xx" counts as
  // 0, just like an empty kind.
  struct Count {
    const char* kind;
    bool installed;
    int32_t expected;
  } counts[] = {{"ss", false, 2}, {"ss", true, 1}, {"ad", true, 2},  {"ad", false, 0},
                {"SS", false, 2}, {"Ad", true, 2}, {"xx", false, 0}, {"", false, 0}};
  for (const Count& c : counts)
    EXPECT_EQ(data.CountOf(c.kind, c.installed), c.expected) << c.kind << c.installed;

  // k is the position among the entries of the same kind and installed state, in file order, not
  // the position in the listing.
  struct Entry {
    const char* kind;
    bool installed;
    int32_t k;
    int32_t id;
    const char* title;
    int32_t version;
    int32_t rating;
  } entries[] = {
      {"ss", false, 0, 7, "Voda_Ravade", 100, 3},  // underscore kept; 2.5 gives 3
      {"ss", false, 1, 8, "Starfield", 100, 1},    // no vote: 1
      {"ss", true, 0, 12, "a//b", 90, 2},          // slashes inside a token; 2.49 gives 2; installed version
      {"ad", true, 0, 29, "Emberlyn", 108, 5},     // installed version, not the offered one
      {"ad", true, 1, 29, "Emberlyn_Second", 108, 1},  // the vote changed only the first entry with id 29
  };
  for (const Entry& e : entries) {
    const SListedProduct p = data.EntryAt(e.kind, e.installed, e.k);
    EXPECT_EQ(p.productId, e.id) << e.title;
    EXPECT_STREQ(p.title, e.title);
    EXPECT_EQ(p.version, e.version) << e.title;
    EXPECT_EQ(p.rating, e.rating) << e.title;
  }
  // The kind keeps the spelling of the file although the lookup used small letters.
  EXPECT_STREQ(data.EntryAt("ad", true, 0).kind, "AD");
  EXPECT_EQ(data.EntryAt("ss", false, 2).productId, 0);  // past the last: an empty entry

  EXPECT_TRUE(data.IsInstalled(29));
  EXPECT_TRUE(data.IsInstalled(12));
  EXPECT_FALSE(data.IsInstalled(7));
  EXPECT_FALSE(data.IsInstalled(99));  // voted for but not listed
}

TEST_F(ManagerDataTest, CountsFollowTheInstalledFlags) {
  WriteCatalogue({Record(1, 29, 108, "Emberlyn")});
  WriteDataBase("update.txt", "ad 29 110 Emberlyn\nad 30 100 Other\n");
  data.ReadCatalogue();
  data.ReadListing();
  // ReadListing alone marks nothing, so both entries count as not installed until MarkInstalled
  // has compared them with the catalogue.
  EXPECT_EQ(data.CountOf("ad", false), 2);  // not yet marked
  data.MarkInstalled();
  EXPECT_EQ(data.CountOf("ad", false), 1);
  EXPECT_EQ(data.CountOf("ad", true), 1);
  // Marking 29 moves 30 up from position 1 to 0; a position held from before MarkInstalled would
  // now name another product.
  EXPECT_EQ(data.EntryAt("ad", false, 0).productId, 30);

  // A second read replaces the listing; nothing of the first remains.
  WriteDataBase("update.txt", "ss 5 100 Alone\n");
  data.ReadListing();
  // The flags went with the old listing and must be set again. The catalogue is still loaded and
  // need not be reread.
  data.MarkInstalled();
  EXPECT_EQ(data.ListingCount(), 1);
  EXPECT_EQ(data.CountOf("ad", true), 0);
  EXPECT_EQ(data.CountOf("ss", false), 1);
}

// A missing file is no error; its table is simply empty.
TEST_F(ManagerDataTest, MissingFilesGiveEmptyTables) {
  LoadAll();
  EXPECT_EQ(data.ListingCount(), 0);
  EXPECT_EQ(data.Catalogue().Count(), 0);
  EXPECT_EQ(data.CountOf("ss", false), 0);
  EXPECT_EQ(data.NewsCount(), 0);
  // Id 0 is what an empty entry holds, so the lookup must not find it in an empty table.
  EXPECT_FALSE(data.IsInstalled(0));

  // A listing without a catalogue: nothing installed, offered versions kept.
  WriteDataBase("update.txt", "ss 7 130 Voda\n");
  LoadAll();
  EXPECT_FALSE(data.IsInstalled(7));
  EXPECT_EQ(data.EntryAt("ss", false, 0).version, 130);
  // An entry starts with rating 1 and keeps it without a vote.
  EXPECT_EQ(data.EntryAt("ss", false, 0).rating, 1);
}

TEST_F(ManagerDataTest, RatingsOutsideOneToFiveAreKeptAsComputed) {
  WriteDataBase("update.txt", "ss 1 1 A\nss 2 1 B\nss 3 1 C\nss 4 1 D\nss 5 1 E\nss 6 1 F\n");
  WriteDataBase("voting.txt", "1 7.2\n2 -3\n3 1e30\n4 nan\n5 0.4\n6\n");
  LoadAll();
  // The average plus 0.5 is cut toward zero: 7.2 gives 7, -3 gives -2 (from -2.5) and 0.4 gives 0
  // (from 0.9). Nothing is limited to 1 to 5.
  const int32_t expected[] = {7, -2, 1, 1, 0, 1};  // no int32 value or no average: rating unchanged
  for (int k = 0; k < 6; ++k) EXPECT_EQ(data.EntryAt("ss", false, k).rating, expected[k]) << "id " << k + 1;
}

TEST_F(ManagerDataTest, ListingStopsAtItsCapacity) {
  std::string listing;
  // Six more lines than fit; ids equal positions, so the last entry kept must be 1023 and ids 1024
  // to 1029 are dropped.
  for (int i = 0; i < 1030; ++i) listing += "ss " + std::to_string(i) + " 100 T" + std::to_string(i) + "\n";
  WriteDataBase("update.txt", listing);
  LoadAll();
  EXPECT_EQ(data.ListingCount(), CManagerData::kListingCapacity);
  EXPECT_EQ(data.CountOf("ss", false), 1024);
  EXPECT_EQ(data.EntryAt("ss", false, 1023).productId, 1023);
}

TEST_F(ManagerDataTest, NewsItems) {
  // The first number announces how many items follow; an item is a date, a text and a link
  // separated by white space.
  WriteDataBase("news.txt",
                "// news of the product family\n"
                "4\n"
                "2004.06.30 New_theme_out http://news.invalid/a_b\n"
                "2005/1/2 Short_date nolink\n"
                "2006 Year_only nolink\n"
                "2007-12-01 No_link\n");
  LoadAll();
  // Stops here on a wrong count, since the loop below relies on four items.
  ASSERT_EQ(data.NewsCount(), 4);
  struct Item {
    int32_t year, month, day;
    const char* text;
    const char* link;
  } items[] = {
      {2004, 6, 30, "New theme out", "http://news.invalid/a_b"},
      {2005, 1, 0, "Short date", "nolink"},  // a short date token is read no further than its end
      {2006, 0, 0, "Year only", "nolink"},
      {2007, 12, 1, "No link", "nolink"},  // the file ended before the link
  };
  for (int i = 0; i < 4; ++i) {
    const SNewsItem n = data.NewsAt(i);
    EXPECT_EQ(n.year, items[i].year) << i;
    // The date is read at fixed places: the month from character 5, the day from character 8.
    // "2005/1/2" has eight characters, so its month is 1 and its day stays 0. The separator itself
    // does not matter.
    EXPECT_EQ(n.month, items[i].month) << i;
    EXPECT_EQ(n.day, items[i].day) << i;
    // Underscores become spaces in the text but stay in the link, where "a_b" is part of the
    // address.
    EXPECT_STREQ(n.text, items[i].text);
    EXPECT_STREQ(n.link, items[i].link);
  }
  // A position past the last item gives an empty item, not an error.
  EXPECT_EQ(data.NewsAt(4).year, 0);
}

TEST_F(ManagerDataTest, NewsCountBeyondTheFileOrTheCapacity) {
  std::string news = "20\n";
  for (int i = 0; i < 20; ++i)
    news += "2004.06." + std::to_string(10 + i) + " Item_" + std::to_string(i) + " nolink\n";
  WriteDataBase("news.txt", news);
  data.ReadNews();
  EXPECT_EQ(data.NewsCount(), CManagerData::kNewsCapacity);
  // Item i carries day 10 + i, so the item at 15 must show 25: the first items are kept and the
  // later ones dropped.
  EXPECT_EQ(data.NewsAt(15).day, 25);

  WriteDataBase("news.txt", "5\n2004.06.30 Only_one nolink\n");
  data.ReadNews();
  EXPECT_EQ(data.NewsCount(), 1);  // the file holds fewer items than it announces

  WriteDataBase("news.txt", "-3\n2004.06.30 Never nolink\n");
  // A negative count reads nothing, although an item follows, and clears the item of the read
  // before.
  data.ReadNews();
  EXPECT_EQ(data.NewsCount(), 0);
}

// The number is padded to four digits but not cut, so 12345 keeps five. For 8 the fallback path is
// returned even though this test creates no ico_0000.bmp.
TEST_F(ManagerDataTest, IconPathFallsBackToIcon0000) {
  WriteWholeFile(dir / "Tavrin/Icons/ico_0007.bmp", "BM");
  WriteWholeFile(dir / "Tavrin/Icons/ico_12345.bmp", "BM");
  EXPECT_EQ(std::string(data.IconPath(7)), dir / "Tavrin/Icons/ico_0007.bmp");
  EXPECT_EQ(std::string(data.IconPath(8)), dir / "Tavrin/Icons/ico_0000.bmp");
  EXPECT_EQ(std::string(data.IconPath(12345)), dir / "Tavrin/Icons/ico_12345.bmp");
}

TEST_F(ManagerDataTest, ReleaseEmptiesEverything) {
  WriteCatalogue({Record(1, 29, 108, "Emberlyn")});
  WriteDataBase("update.txt", "ad 29 110 Emberlyn\n");
  WriteDataBase("news.txt", "1\n2004.06.30 Hello nolink\n");
  LoadAll();
  // Both defaults get values other than -1 first; otherwise the last two checks could pass without
  // Release doing anything.
  data.SetCurrentWallpaper(29);
  data.SetCurrentScreensaver(3);
  // Makes sure there is something to empty before Release is called.
  ASSERT_EQ(data.CountOf("ad", true), 1);
  data.Release();
  EXPECT_EQ(data.CountOf("ad", true), 0);
  EXPECT_FALSE(data.IsInstalled(29));
  EXPECT_EQ(data.NewsCount(), 0);
  EXPECT_EQ(data.Catalogue().Count(), 0);
  EXPECT_EQ(data.CurrentWallpaper(), -1);
  EXPECT_EQ(data.CurrentScreensaver(), -1);
}

}  // namespace

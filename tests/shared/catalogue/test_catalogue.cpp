// The installed-product catalogue: its file layout, the reader's capacities
// and the lookups.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/catalogue/ProductCatalogue.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

// The record starts zeroed and strncpy copies at most 255 of the 256 bytes, so a longer text is
// cut and the last byte stays a terminator.
SProductRecord Record(int32_t kind, int32_t id, int32_t version, const char* name,
                      const char* folder = "/opt/t/") {
  SProductRecord r{};
  r.kind = kind;
  r.productId = id;
  r.version = version;
  std::strncpy(r.name, name, sizeof(r.name) - 1);
  std::strncpy(r.folder, folder, sizeof(r.folder) - 1);
  return r;
}

// Replaces the record count of a written catalogue (stored complemented).
void PatchCount(const std::string& path, int32_t count) {
  // The count sits in bytes 4 to 7, low byte first, each byte complemented: 1030 (0x406) is stored
  // as F9 FB FF FF. The unsigned cast lets a negative count be shifted as plain bits.
  std::string bytes = ReadWholeFile(path);
  for (int i = 0; i < 4; ++i)
    bytes[4 + i] = static_cast<char>(~((static_cast<uint32_t>(count) >> (8 * i)) & 0xFF));
  WriteWholeFile(path, bytes);
}

class CatalogueTest : public ::testing::Test {
 protected:
  // Each call replaces products.dat in the test's own folder, so a test can use the returned path
  // or name the file itself.
  std::string Save(const std::vector<SProductRecord>& records, int32_t formatWord = 0) {
    const std::string path = dir / "products.dat";
    EXPECT_TRUE(SaveCatalogue(path, records.data(), static_cast<int32_t>(records.size()), formatWord));
    return path;
  }
  CTempDir dir;
  CProductCatalogue catalogue;
};

TEST_F(CatalogueTest, FileIsComplementedLittleEndianWithRecordsAt8) {
  const std::string path = Save({Record(1, 0x0102, 108, "Emberlyn", "/opt/e/")});
  const std::string bytes = ReadWholeFile(path);
  // A header of 8 bytes, then one record: 16 bytes of numbers and two text fields of 256 bytes
  // each.
  ASSERT_EQ(bytes.size(), 8u + 528u);
  std::string plain(bytes.size(), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) plain[i] = static_cast<char>(~bytes[i]);
  // The length is given because the literal holds zero bytes, at which the string would otherwise
  // end.
  EXPECT_EQ(plain.substr(0, 8), std::string("\0\0\0\0\1\0\0\0", 8));  // format word 0, count 1
  // Kind 1, four zero bytes, then the id 0x0102 as 02 01, which shows the low byte comes first,
  // and the version 108 as 6c.
  EXPECT_EQ(plain.substr(8, 16), std::string("\1\0\0\0\0\0\0\0\x02\x01\0\0\x6c\0\0\0", 16));
  EXPECT_STREQ(plain.c_str() + 8 + 16, "Emberlyn");
  EXPECT_STREQ(plain.c_str() + 8 + 272, "/opt/e/");
}

TEST_F(CatalogueTest, LoadReadsFieldsAndKeepsFormatWord) {
  const std::string path =
      Save({Record(0, 7, 100, "Voda", "/a/"), Record(1, 29, 108, "Emberlyn", "/b/")}, 0x55);
  ASSERT_TRUE(catalogue.Load(path));
  ASSERT_EQ(catalogue.Count(), 2);
  EXPECT_TRUE(catalogue.IsComplete());
  EXPECT_EQ(catalogue.FormatWord(), 0x55);
  EXPECT_EQ(catalogue.Kind(1), 1);
  EXPECT_EQ(catalogue.ProductId(1), 29);
  EXPECT_EQ(catalogue.Version(1), 108);
  EXPECT_STREQ(catalogue.Name(1), "Emberlyn");
  EXPECT_STREQ(catalogue.Folder(0), "/a/");
  // After Release the lookups must miss, even for an id that was loaded a moment ago.
  catalogue.Release();
  EXPECT_EQ(catalogue.Count(), 0);
  EXPECT_EQ(catalogue.FindById(29), -1);
}

TEST_F(CatalogueTest, FindByNameShortNameRule) {
  Save({Record(0, 5, 100, "EmberlSaver"), Record(1, 29, 108, "Emberlyn"), Record(1, 30, 100, "Voda")});
  ASSERT_TRUE(catalogue.Load(dir / "products.dat"));
  // The expected value is the position in the file, -1 for no match. VOD~1 finds Voda, so the part
  // before the tilde may be shorter than the name, and VODA~2 shows that the digit does not pick
  // among records.
  struct Case {
    const char* query;
    int32_t kind;
    int32_t expected;
  } cases[] = {
      {"EMBERL~1", 1, 1},    // both sides cut to six characters; the kind-0 record before it is passed
      {"emberl~1", 1, 1},    // case ignored
      {"EMBERL~1", 0, 0},    // the screensaver that begins the same way
      {"EMBERLYN", 1, 1},    // whole name, case ignored
      {"EMBER", 1, -1},      // no tilde: a prefix is no match
      {"EMBERLYNX", 1, -1},  // nor a longer text
      {"Emberlyn", 0, -1},   // right name, wrong kind
      {"Emberlyn", 2, -1},  {"VODA~2", 1, 2},
      {"VOD~1", 1, 2},      {"~1", 1, -1},  // nothing before the tilde names no product
      {"", 1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(catalogue.FindByName(c.query, c.kind), c.expected) << c.query << " kind " << c.kind;
  EXPECT_EQ(catalogue.FindByName(nullptr, 1), -1);
}

TEST_F(CatalogueTest, FindByIdGivesFirstInFileOrder) {
  // Id 29 is stored twice, at 1 and 2, with different kinds. The lookup takes no kind, so position
  // alone decides and 1 is expected.
  Save({Record(0, 12, 100, "A"), Record(1, 29, 108, "B"), Record(0, 29, 200, "C")});
  ASSERT_TRUE(catalogue.Load(dir / "products.dat"));
  EXPECT_EQ(catalogue.FindById(29), 1);
  EXPECT_EQ(catalogue.FindById(12), 0);
  EXPECT_EQ(catalogue.FindById(13), -1);
}

TEST_F(CatalogueTest, TextFieldsWithoutTerminatorEndInsideTheirField) {
  SProductRecord r = Record(1, 1, 1, "");
  // All 256 bytes are filled, which leaves no terminator in the file. The reader has to end the
  // text at 255 characters, or the name would run on into the F bytes of the folder.
  std::memset(r.name, 'N', sizeof(r.name));
  std::memset(r.folder, 'F', sizeof(r.folder));
  Save({r, Record(1, 2, 1, "Next")});
  ASSERT_TRUE(catalogue.Load(dir / "products.dat"));
  EXPECT_EQ(std::string(catalogue.Name(0)), std::string(255, 'N'));
  EXPECT_EQ(std::string(catalogue.Folder(0)), std::string(255, 'F'));
  EXPECT_EQ(catalogue.FindByName(std::string(255, 'n').c_str(), 1), 0);
}

TEST_F(CatalogueTest, CountAboveCapacityStopsAt1024) {
  std::vector<SProductRecord> records;
  // Id, name and position agree for each record, so the last one kept can be checked by any of
  // them.
  for (int i = 0; i < 1024; ++i) records.push_back(Record(1, i, 100, ("P" + std::to_string(i)).c_str()));
  const std::string path = Save(records);
  PatchCount(path, 1030);
  std::string bytes = ReadWholeFile(path);
  // Six more blocks of record size make the file really as long as 1030 records. The load is then
  // incomplete because of the capacity, not because the file is short.
  bytes += std::string(6 * 528, '\x55');
  WriteWholeFile(path, bytes);

  ASSERT_TRUE(catalogue.Load(path));
  EXPECT_EQ(catalogue.Count(), 1024);
  EXPECT_FALSE(catalogue.IsComplete());
  EXPECT_EQ(catalogue.AnnouncedCount(), 1030);
  EXPECT_STREQ(catalogue.Name(1023), "P1023");
  EXPECT_EQ(catalogue.FindById(1023), 1023);
  // The vector holds 1024 records, so the save has to refuse on the count before it reads a record
  // 1025.
  EXPECT_FALSE(SaveCatalogue(dir / "more.dat", records.data(), 1025));
}

TEST_F(CatalogueTest, ShortFileKeepsTheRecordsReadWhole) {
  const std::string path =
      Save({Record(1, 1, 100, "One"), Record(1, 2, 100, "Two"), Record(1, 3, 100, "Three")});
  std::string bytes = ReadWholeFile(path);
  // Three records make 8 + 3 * 528 = 1592 bytes. With 1492 left, the third has only 428 of its 528
  // bytes and is dropped whole.
  WriteWholeFile(path, bytes.substr(0, bytes.size() - 100));
  ASSERT_TRUE(catalogue.Load(path));
  EXPECT_EQ(catalogue.Count(), 2);
  EXPECT_FALSE(catalogue.IsComplete());
  EXPECT_EQ(catalogue.FindById(3), -1);
  EXPECT_STREQ(catalogue.Name(1), "Two");
}

TEST_F(CatalogueTest, DamagedHeadersGiveAnEmptyCatalogue) {
  const std::string path = Save({Record(1, 1, 100, "One")});
  // A negative count loads as an empty, incomplete catalogue, yet Load still returns true because
  // the file could be read.
  PatchCount(path, -5);
  ASSERT_TRUE(catalogue.Load(path));
  EXPECT_EQ(catalogue.Count(), 0);
  EXPECT_FALSE(catalogue.IsComplete());

  // Three bytes are fewer than the header of eight, and this too counts as loaded but empty.
  WriteWholeFile(path, std::string("\xff\xff\xff", 3));
  ASSERT_TRUE(catalogue.Load(path));
  EXPECT_EQ(catalogue.Count(), 0);
}

TEST_F(CatalogueTest, DefaultFileIsUnderTheSystemDirectory) {
  setenv("TAVRIN_SYSTEM_DIR", dir.Str().c_str(), 1);
  EXPECT_FALSE(catalogue.Load());  // missing: empty, no failure
  EXPECT_EQ(catalogue.Count(), 0);
  EXPECT_EQ(catalogue.FindByName("Emberlyn", 1), -1);

  const std::string path = dir / "Tavrin/DataBase/products.dat";
  // SaveCatalogue does not make missing folders, so the folder has to exist before the save.
  std::filesystem::create_directories(dir / "Tavrin/DataBase");
  const SProductRecord r = Record(1, 29, 108, "Emberlyn");
  ASSERT_TRUE(SaveCatalogue(path, &r, 1));
  EXPECT_EQ(CProductCatalogue::DefaultPath(), path);
  ASSERT_TRUE(catalogue.Load());
  EXPECT_EQ(catalogue.FindByName("Emberlyn", 1), 0);
  // The variable belongs to the whole process and would otherwise steer later tests to a folder
  // that is gone.
  unsetenv("TAVRIN_SYSTEM_DIR");
}

TEST_F(CatalogueTest, FailedSaveLeavesTheOldFile) {
  const std::string path = Save({Record(1, 1, 100, "One")});
  const std::string before = ReadWholeFile(path);
  const SProductRecord r = Record(1, 2, 100, "Two");
  {
    // The complete file would take 536 bytes, so the write stops after the header and part of the
    // record. The block ends the limit before the file is compared.
    CFileSizeLimit full(100);  // the disk fills up inside the record
    std::string error;
    EXPECT_FALSE(SaveCatalogue(path, &r, 1, 0, &error));
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
  }
  EXPECT_EQ(ReadWholeFile(path), before);
  EXPECT_FALSE(SaveCatalogue(dir / "missing/folder/products.dat", &r, 1));
}

}  // namespace

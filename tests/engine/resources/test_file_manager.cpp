// The file manager and its pack files: lookup order, names, damaged packs and
// the log lines of start-up.
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "engine/core/Exceptions.h"
#include "engine/resources/FileManager.h"
#include "tests/engine/resources/FilesFixture.h"
#include "tests/support/StoredMessages.h"

namespace {

// Each test writes its packs into a temporary folder first and calls Initialise afterwards,
// because that is when the manager takes up the packs it finds there. Lookups are then checked by
// index through FindFile and by content through Contents. Tests that change the packs between
// rounds shut the manager down, rewrite the files and initialise again. Where the pool is checked,
// Shutdown comes first.
class FileManagerTest : public FilesTest {
 protected:
  // The manager holds pointers to the messages and memory it was given, so it is shut down before
  // the base fixture takes its own things down. Several tests have already called Shutdown by
  // then, so a second call has to do no harm.
  void TearDown() override {
    files.Shutdown();
    FilesTest::TearDown();
  }
  void Initialise() { files.Initialise(&messages, &memory, dir.Str().c_str()); }
  // The open is the kind that returns false instead of throwing, and each failure has its own
  // marker text. One string comparison in a test therefore tells apart wrong bytes, a refused open
  // and a failed read.
  std::string Contents(const char* name) {
    CFile file;
    if (!files.OpenFile(file, name, CFile::kModeRead, false)) return "<not opened>";
    std::string bytes(static_cast<size_t>(file.GetSize()), '\0');
    if (!file.Read(bytes.data(), file.GetSize())) return "<not read>";
    return bytes;
  }

  CFileManager files;
};

TEST_F(FileManagerTest, LowerPackWinsAndLooseFilesComeLast) {
  // Pack 3 is written before pack 0, so the result below depends on the pack numbers and not on
  // the order in which the files were made.
  WritePack(3, {{"Data\\Models\\room.mlf", "from pack3"}, {"Data\\only3.txt", "only in pack3"}});
  WritePack(0, {{"Data\\Models\\room.mlf", "from pack0"}});
  Initialise();
  // Index 0 is a real hit, the first entry of pack 0. Only -1 means not found, so a caller must
  // not test the index for being non-zero.
  EXPECT_EQ(files.FindFile("Data\\Models\\room.mlf"), 0);
  // An index is the pack number times 65536 plus the position in that pack. The second entry of
  // pack 3 is 3 * 65536 + 1 = 196609.
  EXPECT_EQ(files.FindFile("Data\\only3.txt"), 3 * 65536 + 1);
  EXPECT_EQ(files.FindFile("Data\\none.txt"), -1);
  EXPECT_EQ(Contents("Data\\Models\\room.mlf"), "from pack0");
  EXPECT_EQ(Contents("Data\\only3.txt"), "only in pack3");

  // A name in no pack is the loose file beside the program.
  std::random_device random;
  // The random number keeps the name clear of files already lying in the program's folder, which
  // is outside the temporary folder of the test.
  const std::string loose = "files-loose-" + std::to_string(random()) + ".txt";
  const std::string native = (std::filesystem::path(os::ProgramFolder()) / loose).string();
  WriteWholeFile(native, "loose");
  const std::string got = Contents(loose.c_str());
  // The file is removed before the comparison, so a failing check leaves nothing behind in the
  // program's folder.
  std::filesystem::remove(native);
  EXPECT_EQ(got, "loose");
  // The packs have to be given up before the pool can be expected to be empty.
  files.Shutdown();
  ExpectPoolAllFree();
}

TEST_F(FileManagerTest, NamesIgnoreCaseAndDoubledBackslashes) {
  WritePack(0, {{"readme.txt", "r"}, {"Data\\Models\\Room.mlf", "room"}});
  Initialise();
  // Runs of two and of three backslashes both count as one. The result 1 is the second entry of
  // pack 0, which also shows that the hit is not the default 0.
  EXPECT_EQ(files.FindFile("DATA\\\\models\\\\\\room.MLF"), 1);
  EXPECT_EQ(files.FindFile("data\\models\\room.mlf"), 1);
  EXPECT_EQ(files.FindFile("Data/Models/Room.mlf"), -1);  // slashes are other characters
  EXPECT_EQ(files.FindFile("Data\\Models\\Room"), -1);    // the whole name must match
  EXPECT_EQ(Contents("DATA\\\\MODELS\\room.mlf"), "room");
  // Longer than the 255 characters of the working copy: never found, never overflowing.
  const std::string longName = "Data\\Models\\Room.mlf" + std::string(400, '\\');
  // The name has 20 characters of an existing entry and 400 backslashes, 420 in all. Its beginning
  // alone must not produce a hit.
  EXPECT_EQ(files.FindFile(longName.c_str()), -1);
  EXPECT_EQ(files.FindFile(nullptr), -1);
}

TEST_F(FileManagerTest, InitialiseWritesTheLogLines) {
  const std::string pack2 = WritePack(2, {{"a", "1"}, {"b", "22"}});
  Initialise();
  const std::string log = Log();
  // The log joins the folder and the pack name with a backslash, even though the folder itself is
  // a native path.
  const std::string path2 = dir.Str() + "\\pack2.pak";
  EXPECT_NE(log.find("Initialization of File Manager...<BR>...Pack file " + path2 +
                     " found...<BR>......It "
                     "contains 2 files...<BR>"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("pack0.pak"), std::string::npos);  // missing packs are normal and silent
  EXPECT_TRUE(files.GetPack(2).IsLoaded());
  EXPECT_FALSE(files.GetPack(0).IsLoaded());
}

TEST_F(FileManagerTest, DamagedPacksAreRefusedOnOneLineAndTheRestStillServe) {
  // The layout the changes below rely on: size at 0, magic up to byte 8, version at 9, entry count
  // at 13, and from 17 the names, each behind a length byte. The count and the name lengths are
  // stored with their bits inverted, the size and the version are not.
  const std::string good = PackBytes({{"Data\\a.txt", "alpha"}, {"Data\\b.txt", "beta"}});
  const int32_t size = static_cast<int32_t>(good.size());
  struct SCase {
    const char* what;
    std::string bytes;
    const char* error;
  };
  std::vector<SCase> cases;
  // Every variant starts from a fresh copy of the good pack and changes it in one respect, so a
  // refusal can be traced to that change. Where bytes are cut off, the size field is corrected as
  // well, or the size check would refuse the file before the intended check is reached.
  auto variant = [&](const char* what, auto change, const char* error) {
    std::string bytes = good;
    change(bytes);
    cases.push_back({what, bytes, error});
  };
  const char* format = "Incorrect pack file format";
  variant(
      "size field one less", [&](std::string& b) { PutInt(b, 0, size - 1); }, format);
  variant(
      "other magic", [](std::string& b) { b[8] = 'Q'; }, format);
  variant(
      "version 99", [](std::string& b) { PutInt(b, 9, 99); }, "Incorrect pack file version, current is 100");
  // The file ends at byte 13, exactly where the entry count should start.
  variant(
      "only a header", [](std::string& b) { b.resize(13), PutInt(b, 0, 13); }, format);
  // Twenty bytes keep the count and only three bytes of the names: one length byte and two
  // characters of a ten-character name.
  variant(
      "cut in the name table", [](std::string& b) { b.resize(20), PutInt(b, 0, 20); }, format);
  variant(
      "negative count", [](std::string& b) { PutInvertedInt(b, 13, -1); }, format);
  // A count this large overflows 32 bits as soon as it is multiplied by the eight bytes of a table
  // entry, so it has to be held against the file size without such a product.
  variant(
      "huge count", [](std::string& b) { PutInvertedInt(b, 13, 0x7FFFFFFF); }, format);
  // Byte 17 is the length of the first name. Stored as ~200 it reads back as 200.
  variant(
      "name longer than the file", [](std::string& b) { b[17] = static_cast<char>(~200); }, format);
  // The seed is fixed, so the noise is the same in every run and a failure can be repeated.
  std::mt19937 random(7);
  std::string noise(300, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  cases.push_back({"random bytes", noise, format});
  cases.push_back({"empty file", "", format});

  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The manager lets go of the packs of the previous round before they are overwritten. In the
    // first round nothing has been initialised yet, which Shutdown also has to accept.
    files.Shutdown();
    WriteBytes("pack0.pak", c.bytes);
    // Pack 1 carries a name that the damaged pack 0 has too. Reading the text of pack 1 proves
    // that the search went past the refused pack.
    WritePack(1, {{"Data\\a.txt", "from pack1"}});
    // The log is emptied so that the search below cannot match an error line of an earlier round.
    WriteBytes("files.html", "");
    Initialise();
    EXPECT_FALSE(files.GetPack(0).IsLoaded());
    EXPECT_STREQ(files.GetPack(0).GetError(), c.error);
    EXPECT_NE(
        Log().find("...<BR>......<FONT color=\"#FF0000\">Error: " + std::string(c.error) + "!<BR></FONT>"),
        std::string::npos)
        << Log();
    EXPECT_TRUE(messages.GetBlankLines());
    EXPECT_EQ(Contents("Data\\a.txt"), "from pack1");
    // This name is only in the refused pack. Finding it would mean that part of a table had been
    // kept from before the damage was noticed.
    EXPECT_EQ(files.FindFile("Data\\b.txt"), -1);
  }
  // The unchanged pack is accepted.
  files.Shutdown();
  WriteBytes("pack0.pak", good);
  Initialise();
  EXPECT_EQ(Contents("Data\\b.txt"), "beta");
  files.Shutdown();
  ExpectPoolAllFree();
}

TEST_F(FileManagerTest, AnEntryOutsideThePackIsRefusedAloneAndTheOthersStillServe) {
  const std::string good = PackBytes({{"Data\\a.txt", "alpha"}, {"Data\\b.txt", "beta"}});
  const int32_t size = static_cast<int32_t>(good.size());
  // This is 13 + 4 + 22 = 39. The offset and size of a are at 39 and 43, those of b at 47 and 51,
  // hence the + 8 and + 12 in the cases.
  const size_t entries = 13 + 4 + (1 + 10) * 2;  // the entry table: offset, size of a; of b
  const struct {
    const char* what;
    size_t at;  // the field changed, in b's entry
    // An offset of size - 2 leaves room for two of the four bytes of "beta". A length equal to the
    // whole file cannot fit behind any offset above 0. The negative values catch a check that only
    // looks at the upper end.
    int32_t value;
  } cases[] = {{"data beyond the end", entries + 8, size - 2},
               {"negative offset", entries + 8, -5},
               {"size past the end", entries + 12, size},
               {"negative size", entries + 12, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.Shutdown();
    std::string bytes = good;
    PutInvertedInt(bytes, c.at, c.value);
    WriteBytes("pack0.pak", bytes);
    WriteBytes("files.html", "");
    Initialise();
    // The pack as a whole is accepted. A bad entry shows only when that entry is opened, unlike a
    // damaged header or name table, which costs the whole pack.
    ASSERT_TRUE(files.GetPack(0).IsLoaded());
    EXPECT_EQ(Contents("Data\\a.txt"), "alpha");
    // The damaged entry is found but cannot be read: its error line, no data.
    const int errorsBefore = static_cast<int>(StoredTexts(messages, CMessageManager::Error_).size());
    EXPECT_EQ(Contents("Data\\b.txt"), "<not opened>");
    const std::vector<std::string> errors = StoredTexts(messages, CMessageManager::Error_);
    ASSERT_EQ(static_cast<int>(errors.size()), errorsBefore + 1);
    EXPECT_NE(errors.back().find("Failed to read"), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find("pack0.pak"), std::string::npos) << errors.back();
    // A throwing open throws the same error.
    CFile file;
    EXPECT_THROW(files.OpenFile(file, "Data\\b.txt", CFile::kModeRead, true), SFileErrorExceptionStruct);
  }
  files.Shutdown();
  ExpectPoolAllFree();
}

// A failure here shows as a test that hangs, not as a failed expectation: the kind of file has to
// be known before it is opened for reading.
TEST_F(FileManagerTest, APackThatIsNoRegularFileIsPassedOverWithoutWaiting) {
  // Opening a pipe nobody writes to would wait forever; a folder is no pack either.
  ASSERT_EQ(mkfifo((dir / "pack0.pak").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "pack1.pak");
  WritePack(2, {{"Data\\a.txt", "from pack2"}});
  Initialise();
  EXPECT_FALSE(files.GetPack(0).IsLoaded());
  EXPECT_FALSE(files.GetPack(1).IsLoaded());
  EXPECT_EQ(Contents("Data\\a.txt"), "from pack2");
  // Nor is such a name ever read as a loose file.
  const std::string loose = dir / "pipe.txt";
  ASSERT_EQ(mkfifo(loose.c_str(), 0600), 0);
  EXPECT_EQ(Contents(loose.c_str()), "<not opened>");
}

TEST_F(FileManagerTest, EntriesOfEverySizeReadBackFromMemoryAndStreamedPacks) {
  // The size is 96 bytes above 4194304. The pattern repeats every 251 bytes, a prime, so a block
  // read from an offset wrong by a power of two does not match by accident.
  std::string big(4194400, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed pack" : "pack in memory");
    files.Shutdown();
    std::vector<std::pair<std::string, std::string>> entries = {{"empty", ""}, {"one", "1"}};
    // The big entry is the only difference between the rounds; its presence is what makes the pack
    // a streamed one.
    if (streamed) entries.push_back({"big", big});
    WritePack(0, entries);
    Initialise();
    ASSERT_TRUE(files.GetPack(0).IsLoaded());
    CFile file;
    ASSERT_TRUE(files.OpenFile(file, "empty", CFile::kModeRead, true));
    EXPECT_EQ(file.GetSize(), 0);
    char c = 'x';
    // Reading nothing from an empty entry is a success, not an end-of-file error.
    EXPECT_TRUE(file.Read(&c, 0));
    EXPECT_TRUE(file.IsAtEnd());
    EXPECT_FALSE(file.IsInverted());  // callers see plain bytes
    EXPECT_EQ(Contents("one"), "1");
    if (streamed) {
      EXPECT_EQ(Contents("big"), big);
    }
    // The open entry is closed before the manager goes, and the pool is checked only after both.
    file.Close();
    files.Shutdown();
    ExpectPoolAllFree();
  }
}

TEST_F(FileManagerTest, MissingFilesAreReportedAsTheOpenerChose) {
  Initialise();
  CFile file;
  EXPECT_FALSE(files.OpenFile(file, "Data\\Textures\\none.tga", CFile::kModeRead, false));
  EXPECT_NE(Log().find("Error: Failed to open Data\\Textures\\none.tga file!"), std::string::npos);
  // The opener is called with a pointer here and with a reference above; both forms have to follow
  // the same rule for reporting.
  EXPECT_THROW(files.OpenFile(&file, "Data\\Textures\\none.tga", CFile::kModeRead, true),
               SFileErrorExceptionStruct);
}

TEST_F(FileManagerTest, WritingCreatesTheFoldersOfTheFile) {
  Initialise();
  CFile file;
  // The native folder is followed by backslashes, so the name has to be converted before the
  // folders can be made.
  const std::string name = dir.Str() + "\\ScreenCaptures\\2024\\shot.txt";
  ASSERT_TRUE(files.OpenFile(file, name.c_str(), CFile::kModeWriteRaw, false));
  EXPECT_TRUE(file.Write("ok", 2));
  // The file is closed before it is read back, so that everything written has reached the disk.
  file.Close();
  EXPECT_EQ(ReadWholeFile(dir / "ScreenCaptures/2024/shot.txt"), "ok");

  // A relative name is written below the program's folder, and its folders are made there.
  std::random_device random;
  const std::string folder = "files-out-" + std::to_string(random());
  ASSERT_TRUE(files.OpenFile(file, (folder + "\\a\\b.txt").c_str(), CFile::kModeWriteText, false));
  file.Close();
  const std::filesystem::path native = std::filesystem::path(os::ProgramFolder()) / folder;
  // The result is noted first, then the folder is removed, and only then is it checked. The
  // removal uses an error code, so it cannot throw and hide the result.
  const bool written = std::filesystem::exists(native / "a" / "b.txt");
  std::error_code ec;
  std::filesystem::remove_all(native, ec);
  EXPECT_TRUE(written);
}

TEST_F(FileManagerTest, CreateDirectoriesAndFileExistAreRelativeToTheCurrentFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process. All results are collected in variables and
  // the old folder is restored before anything is checked.
  std::filesystem::current_path(dir.Path());
  // The last part of the name is taken as a file and is not created. A doubled backslash makes no
  // extra level.
  files.CreateDirectories("one\\two\\\\three\\file.txt");
  // Slashes separate folders here, unlike in the names of pack entries.
  files.CreateDirectories("x/y/z");
  const bool made =
      std::filesystem::is_directory("one/two/three") && !std::filesystem::exists("one/two/three/file.txt");
  const bool slashes = std::filesystem::is_directory("x/y") && !std::filesystem::exists("x/y/z");
  // A folder counts as existing too, while an empty name does not.
  const bool exists = files.FileExists("one\\two") && !files.FileExists("one\\none") && !files.FileExists("");
  std::filesystem::current_path(before);
  EXPECT_TRUE(made);
  EXPECT_TRUE(slashes);
  EXPECT_TRUE(exists);
  files.CreateDirectories(nullptr);
}

// There is no fixture here, so the manager has never been given a message manager or a memory
// manager. Shutdown and FindFile must both manage without them.
TEST(FileManagerLifetime, ShutdownIsHarmlessWithoutInitialise) {
  CFileManager files;
  files.Shutdown();
  EXPECT_EQ(files.FindFile("anything"), -1);
}

}  // namespace

// The engine's build of the file object: storage from the memory manager,
// errors to the log, names below the program's folder.
#include <filesystem>
#include <random>

#include "engine/core/Exceptions.h"
#include "engine/resources/File.h"
#include "tests/engine/resources/FilesFixture.h"

namespace {

using FileTest = FilesTest;

// Multiplying by 31 alone would repeat every 256 bytes; the shifted index changes the pattern
// every 2048 bytes, so data taken from a neighbouring block shows up. Byte 1 is 31, while byte
// 2049 is 31 ^ 1 = 30.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31) ^ (i >> 11));
  return bytes;
}

TEST_F(FileTest, FilesUpTo4MiBAreHeldInMemoryLargerOnesStreamed) {
  struct SCase {
    int32_t size;
    bool inMemory;
  };
  // 4194304 is 4 * 1024 * 1024, the last size held in memory; one byte more selects streaming.
  // Both must read, seek and invert alike.
  for (const SCase c : {SCase{4194304, true}, SCase{4194305, false}}) {
    const std::string bytes = Pattern(static_cast<size_t>(c.size));
    const std::string path = WriteBytes("big.bin", bytes);
    {
      // The inner scope destroys the file before ExpectPoolAllFree, which needs every pool block
      // back.
      CFile file;
      ASSERT_TRUE(file.Open(&messages, &memory, path.c_str(), CFile::kModeRead, true));
      EXPECT_EQ(file.GetSize(), c.size);
      EXPECT_EQ(file.IsInMemory(), c.inMemory) << c.size;
      file.Seek(0, c.size - 3);
      char tail[3];
      ASSERT_TRUE(file.Read(tail, 3));
      EXPECT_EQ(std::string(tail, 3), bytes.substr(bytes.size() - 3));
      EXPECT_TRUE(file.IsAtEnd());
      EXPECT_TRUE(file.Read(tail, 0));  // reading nothing succeeds, also at the end
      // Inversion applies to what Read returns: the stored byte 31 arrives as 224, and ~ restores
      // it.
      file.SetInverted(true);
      file.Seek(0, 0);
      ASSERT_TRUE(file.Read(tail, 3));
      EXPECT_EQ(static_cast<char>(~tail[1]), bytes[1]);
    }
    ExpectPoolAllFree();
  }
}

TEST_F(FileTest, ReadLineCutsAtTheCommentAndKeepsCarriageReturns) {
  // The cut at // ignores quotes, and takes the first line's carriage return with it; "plain" has
  // no comment, so its own stays. Of the 300 L's, 255 are returned and 45 dropped.
  const std::string text =
      "r_fov 90 // field of view\r\nbind F1 \"a//b\"\nplain\r\n" + std::string(300, 'L') + "\nafter\n\nlast";
  CFile file;
  ASSERT_TRUE(file.Open(&messages, &memory, "config", CFile::kModeRead, false,
                        static_cast<int32_t>(text.size()), text.data()));
  EXPECT_STREQ(file.ReadLine(), "r_fov 90 ");
  EXPECT_STREQ(file.ReadLine(), "bind F1 \"a");
  EXPECT_STREQ(file.ReadLine(), "plain\r");
  EXPECT_EQ(std::string(file.ReadLine()), std::string(255, 'L'));
  EXPECT_STREQ(file.ReadLine(), "after");  // the rest of a long line is no line of its own
  EXPECT_STREQ(file.ReadLine(), "");
  EXPECT_STREQ(file.ReadLine(), "last");
  EXPECT_TRUE(file.IsAtEnd());
  // Past the end ReadLine gives an empty string, not null, so only IsAtEnd tells this from the
  // blank line above.
  EXPECT_STREQ(file.ReadLine(), "");
}

TEST_F(FileTest, FailuresAreLoggedOrThrownWithTheName) {
  CFile file;
  // The last argument picks how failure is reported: false logs and returns false, true throws.
  // The %s in the name must reach the log unformatted.
  EXPECT_FALSE(file.Open(&messages, &memory, "Data\\nothere%s.txt", CFile::kModeRead, false));
  EXPECT_NE(Log().find("Error: Failed to open Data\\nothere%s.txt file!"), std::string::npos);
  try {
    file.Open(&messages, &memory, "Data\\nothere.txt", CFile::kModeRead, true);
    FAIL() << "no exception";
  } catch (const SFileErrorExceptionStruct& e) {
    EXPECT_STREQ(e.message, "Failed to open Data\\nothere.txt file");
  }

  ASSERT_TRUE(file.Open(&messages, &memory, "two", CFile::kModeRead, false, 2, "ab"));
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(file.Read(out, 3));
  // A read that asks for too much leaves the buffer untouched, even though two bytes were there.
  EXPECT_EQ(out[0], 'x');
  EXPECT_NE(Log().find("Error: Failed to read 3 bytes from \"two\" file!"), std::string::npos);

  EXPECT_TRUE(file.Open(&messages, &memory, "two", CFile::kModeRead, true, 2, "ab"));
  EXPECT_THROW(file.Read(out, 3), SFileErrorExceptionStruct);
  EXPECT_THROW(file.Write("ab", 2), SFileErrorExceptionStruct);  // not opened for writing
}

TEST_F(FileTest, RelativeNamesAreTakenBelowTheProgramFolder) {
  std::random_device random;
  // A random folder name keeps simultaneous runs apart, since this folder lies outside the
  // temporary one.
  const std::string folder = "files-test-" + std::to_string(random());
  const std::filesystem::path native = std::filesystem::path(os::ProgramFolder()) / folder;
  WriteWholeFile((native / "Sub" / "note.txt").string(), "beside the program");
  CFile file;
  const bool opened =
      file.Open(&messages, &memory, (folder + "\\sub\\NOTE.txt").c_str(), CFile::kModeRead, false);
  char text[18] = {0};
  const bool read = opened && file.Read(text, 18);
  // Results are kept in flags and asserted only after the removal, because a failing ASSERT
  // returns at once and would leave the folder behind.
  file.Close();
  std::error_code ec;
  std::filesystem::remove_all(native, ec);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(text, 18), "beside the program");
}

TEST_F(FileTest, WrittenTextReadsBack) {
  const std::string path = dir / "out.txt";
  {
    // Leaving this scope closes the file, so its text is on disk before it is read back.
    CFile file;
    ASSERT_TRUE(file.Open(&messages, &memory, path.c_str(), CFile::kModeWriteText, false));
    file.Printf("%s %d\n", "r_fov", 90);
    EXPECT_TRUE(file.WriteText("name 100%s\n"));
  }
  EXPECT_EQ(ReadWholeFile(path), "r_fov 90\nname 100%s\n");
}

TEST_F(FileTest, AWriteThatFailsOnlyAtTheCloseIsReported) {
  // /dev/full takes buffered writes and refuses them when they are flushed.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  CFile file;
  ASSERT_TRUE(file.Open(&messages, &memory, "/dev/full", CFile::kModeWriteRaw, true));
  EXPECT_TRUE(file.Write("0123456789", 10));
  // Close returns false and logs here although the file was opened to throw.
  EXPECT_FALSE(file.Close());
  EXPECT_NE(Log().find("Error: Failed to write 10 bytes to \"/dev/full\" file!"), std::string::npos) << Log();

  CFile written;
  ASSERT_TRUE(written.Open(&messages, &memory, (dir / "fine.bin").c_str(), CFile::kModeWriteRaw, true));
  EXPECT_TRUE(written.Write("x", 1));
  EXPECT_TRUE(written.Close());
}

}  // namespace

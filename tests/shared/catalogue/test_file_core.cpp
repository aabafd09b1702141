// The engine-free build of the file object: the text tokens of the data files,
// inverted reads, the 4 MiB rule and its exception record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "shared/catalogue/FileCore.h"
#include "tests/support/TempDir.h"

namespace {

// Complementing twice gives the original back, so the same helper makes stored bytes from plain
// ones and the expected raw bytes.
std::string Inverted(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(~c);
  return bytes;
}

// Every token of text until the empty token at the end.
std::vector<std::string> Tokens(const std::string& text) {
  // The file object reads straight from the given text, with its size passed along, so no file on
  // disk is needed.
  CPlainFile file;
  EXPECT_TRUE(
      file.Open("tokens", CFileCore::kModeRead, false, static_cast<int32_t>(text.size()), text.data()));
  std::vector<std::string> tokens;
  // The guard ends the loop if the reader never gives an empty token. The test then fails on the
  // end check or the comparison instead of hanging.
  for (int guard = 0; guard < 1000; ++guard) {
    const std::string token = file.ReadToken();
    if (token.empty()) break;
    tokens.push_back(token);
  }
  EXPECT_TRUE(file.IsAtEnd());
  return tokens;
}

struct STokenCase {
  const char* what;
  std::string text;
  std::vector<std::string> tokens;
};

TEST(FileCoreTokens, FollowTheTokenRules) {
  // 300 is 45 above the limit of 255, so the remainder shows up as a token of 45 characters. In
  // the comment case the slashes and the space are already used up when the 255 are counted.
  const std::string a300(300, 'a');
  const std::string b300(300, 'b');
  const STokenCase cases[] = {
      {"whitespace of every kind separates",
       " alpha\tbeta\r\ngamma\v\fdelta  ",
       {"alpha", "beta", "gamma", "delta"}},
      {"only whitespace gives nothing", " \n\t\r ", {}},
      {"slashes inside a token are no comment", "a//b c", {"a//b", "c"}},
      {"a single slash is no comment", "/ /x", {"/", "/x"}},
      {"a comment runs to the end of its line",
       "ss 12 // comment with spaces\nad 13",
       {"ss", "12", "ad", "13"}},
      {"a line that begins with slashes is skipped whole", "//skip this line\nkept", {"kept"}},
      {"a comment ended by its line feed skips nothing more", "x //c\ny", {"x", "y"}},
      {"comments on following lines", "//one two\n// three\n//\nz", {"z"}},
      {"a comment at the end of the data", "x // tail", {"x"}},
      {"a run longer than 255 continues as the next token",
       a300,
       {std::string(255, 'a'), std::string(45, 'a')}},
      {"a comment skips at most 255 further characters", "// " + b300 + "\nz", {std::string(45, 'b'), "z"}},
  };
  for (const STokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.what;
}

TEST(FileCoreTokens, IntsAndFloatsAsCReadsThem) {
  const std::string text =
      "42 -7 +9 abc 12abc 99999999999 // comment 5\n2.5 2.49 -0.25 1e3 +1.5 x 1e999 0x10";
  CPlainFile file;
  ASSERT_TRUE(
      file.Open("numbers", CFileCore::kModeRead, false, static_cast<int32_t>(text.size()), text.data()));
  EXPECT_EQ(file.ReadInt(), 42);
  EXPECT_EQ(file.ReadInt(), -7);
  EXPECT_EQ(file.ReadInt(), 9);
  EXPECT_EQ(file.ReadInt(), 0);   // not a number
  EXPECT_EQ(file.ReadInt(), 12);  // the digits in front
  // 99999999999 does not fit an int32 and gives the largest value instead of wrapping.
  EXPECT_EQ(file.ReadInt(), 2147483647);
  // The comment between the two lines is skipped with its 5, so the next number is 2.5.
  EXPECT_FLOAT_EQ(file.ReadFloat(), 2.5f);
  EXPECT_FLOAT_EQ(file.ReadFloat(), 2.49f);
  EXPECT_FLOAT_EQ(file.ReadFloat(), -0.25f);
  EXPECT_FLOAT_EQ(file.ReadFloat(), 1000.0f);
  EXPECT_FLOAT_EQ(file.ReadFloat(), 1.5f);
  EXPECT_EQ(file.ReadFloat(), 0.0f);
  // 1e999 is too large for a float and becomes infinity, while the hexadecimal 0x10 after it reads
  // as 16.
  EXPECT_TRUE(std::isinf(file.ReadFloat()));
  EXPECT_FLOAT_EQ(file.ReadFloat(), 16.0f);
  // The end of the data gives 0 just as the text abc does, so a caller cannot tell them apart by
  // the value.
  EXPECT_EQ(file.ReadInt(), 0);  // at the end
  EXPECT_EQ(file.ReadFloat(), 0.0f);
}

TEST(FileCoreRead, InvertedReadsRestoreTheBytesInMemoryAndStreamed) {
  CTempDir dir;
  // 64 bytes are held in memory; one byte above the limit makes the file streamed. Both ways must
  // give the same results.
  for (const int32_t size : {64, CFileCore::kWholeFileLimit + 1}) {
    std::string plain(static_cast<size_t>(size), '\0');
    // The added i / 256 makes neighbouring blocks of 256 bytes differ, so a read that is off by a
    // whole block is noticed.
    for (int32_t i = 0; i < size; ++i) plain[static_cast<size_t>(i)] = static_cast<char>(i * 7 + i / 256);
    const std::string path = dir / "inverted.bin";
    WriteWholeFile(path, Inverted(plain));

    CPlainFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.IsInMemory(), size <= CFileCore::kWholeFileLimit);
    // This has to follow Open, which resets the flag.
    file.SetInverted(true);
    char head[10];
    ASSERT_TRUE(file.Read(head, 10));
    EXPECT_EQ(std::string(head, 10), plain.substr(0, 10));
    // The first read left the position at 10, so 20 further on is 30.
    file.Seek(2, 20);  // relative to the current position
    ASSERT_TRUE(file.Read(head, 10));
    EXPECT_EQ(std::string(head, 10), plain.substr(30, 10));
    file.Seek(0, size - 4);
    ASSERT_TRUE(file.Read(head, 4));
    EXPECT_EQ(std::string(head, 4), plain.substr(static_cast<size_t>(size) - 4));
    EXPECT_TRUE(file.IsAtEnd());
    // Reading nothing succeeds even at the end of the file.
    EXPECT_TRUE(file.Read(head, 0));
    // ReadSome never inverts.
    file.Seek(0, 0);
    EXPECT_EQ(file.ReadSome(head, 3), 3);
    EXPECT_EQ(std::string(head, 3), Inverted(plain.substr(0, 3)));
    file.Close();
    EXPECT_FALSE(file.IsInverted());  // every Open and Close starts plain
  }
}

TEST(FileCoreRead, InvertedWriteStoresComplementedBytes) {
  CTempDir dir;
  const std::string path = dir / "out.bin";
  CPlainFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFileCore::kModeWriteRaw));
  file.SetInverted(true);
  // The literal is split because A and B are hexadecimal digits and would be taken into the \xFE
  // escape.
  ASSERT_TRUE(
      file.Write("\x01\xFE"
                 "AB",
                 4));
  file.Close();
  EXPECT_EQ(ReadWholeFile(path), std::string("\xFE\x01\xBE\xBD", 4));
}

TEST(FileCoreRead, ShortReadCopiesNothingAndThrowsOnlyWhenAsked) {
  const char data[] = "abc";
  CPlainFile file;
  ASSERT_TRUE(file.Open("mem", CFileCore::kModeRead, false, 3, data));
  char out[8];
  // The filling shows whether a failed read touched the buffer.
  std::memset(out, 'x', sizeof(out));
  EXPECT_FALSE(file.Read(out, 4));
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(file.GetPosition(), 0);

  // The third argument turns failures into exceptions, for later reads as well as for opening. The
  // message carries the name given here, though the data comes from memory.
  ASSERT_TRUE(file.Open("name.dat", CFileCore::kModeRead, true, 3, data));
  try {
    file.Read(out, 5);
    FAIL() << "no exception";
  } catch (const SFileErrorExceptionStruct_PM& e) {
    EXPECT_STREQ(e.message, "Failed to read 5 bytes from \"name.dat\" file");
  }
}

TEST(FileCoreOpen, MissingFileThrowsTheCatalogueRecordWithTheNameAsPath) {
  CTempDir dir;
  const std::string path = dir / "missing.dat";
  CPlainFile file;
  EXPECT_FALSE(file.Open(path.c_str()));
  try {
    file.Open(path.c_str(), CFileCore::kModeRead, true);
    FAIL() << "no exception";
  } catch (const SFileErrorExceptionStruct_PM& e) {
    EXPECT_EQ(std::string(e.message), "Failed to open " + path + " file");
  }
  // A relative name is the path as it stands, not below the program's folder.
  WriteWholeFile(dir / "here.txt", "x");
  // The current folder belongs to the whole process, so it is put back at the end. The check in
  // between is an EXPECT, which lets the test go on to that line when it fails.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  EXPECT_TRUE(file.Open("here.txt"));
  std::filesystem::current_path(before);
}

TEST(FileCoreRead, NameTableTerminatesEachNameAndStopsAtAShortRead) {
  // Each name is a length byte and its characters, without a terminator. The explicit size 8 keeps
  // the zero length of the second name, and the split literals keep abc out of the \x03 escape.
  const std::string table = std::string(
      "\x03"
      "abc"
      "\x00"
      "\x02"
      "xy",
      8);
  char slots[3][256];
  // Without a terminator written after each name, the Z bytes would show up in the comparisons.
  std::memset(slots, 'Z', sizeof(slots));
  CPlainFile file;
  ASSERT_TRUE(file.Open("t", CFileCore::kModeRead, false, static_cast<int32_t>(table.size()), table.data()));
  EXPECT_TRUE(file.ReadNameTable(slots, 3));
  EXPECT_STREQ(slots[0], "abc");
  EXPECT_STREQ(slots[1], "");
  EXPECT_STREQ(slots[2], "xy");

  // The second name announces nine characters but only two follow, so the table read has to fail.
  const std::string cut = std::string(
      "\x03"
      "abc"
      "\x09"
      "xy",
      7);
  ASSERT_TRUE(file.Open("t", CFileCore::kModeRead, false, static_cast<int32_t>(cut.size()), cut.data()));
  EXPECT_FALSE(file.ReadNameTable(slots, 3));
}

TEST(FileCoreWrite, PrintfCutsLongTextsAt1279Characters) {
  CTempDir dir;
  const std::string path = dir / "long.txt";
  const std::string text(3000, 'q');
  CPlainFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFileCore::kModeWriteText));
  // The text and the 5 make 3001 characters. The first 1279 are written, the 5 is lost, and the
  // next call continues right behind the cut.
  file.Printf("%s%d", text.c_str(), 5);
  file.Printf("[%s]", "end");
  file.Close();
  EXPECT_EQ(ReadWholeFile(path), std::string(1279, 'q') + "[end]");
}

TEST(FileCoreSeek, MemoryFilesClampToTheirBytes) {
  const char data[] = "0123456789";
  CPlainFile file;
  ASSERT_TRUE(file.Open("m", CFileCore::kModeRead, false, 10, data));
  // A position past the end stops at the last byte, 9, and not behind it at 10.
  file.Seek(0, 100);
  EXPECT_EQ(file.GetPosition(), 9);
  // 50 back from 9 would be negative and stops at 0, so the next step of 4 lands on the character
  // 4.
  file.Seek(2, -50);
  EXPECT_EQ(file.GetPosition(), 0);
  file.Seek(2, 4);
  char c;
  ASSERT_TRUE(file.Read(&c, 1));
  EXPECT_EQ(c, '4');
}

}  // namespace

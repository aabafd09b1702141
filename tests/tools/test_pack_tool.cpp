// ovtool pack: runs the built tool on folders and packs made by the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources/PackWriter.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using SRun = SProgramRun;

// Runs the tool's pack commands on real folders and on packs built directly with CPackWriter, then
// checks output, exit code and the files on disk. WritePack goes round "pack create" so that a
// test can store entry names no folder could supply, such as ones with "..", or two that differ
// only by case. A recurring check is that a refused extract leaves nothing behind, which is why
// several packs begin with a harmless entry that would be written first.
class PackToolTest : public ::testing::Test {
 protected:
  // Runs "ovtool pack ARGS" in the test's folder.
  SRun Run(std::vector<std::string> args) {
    // Inserts the subcommand, so other ovtool commands have to go through RunProgram directly.
    args.insert(args.begin(), "pack");
    return RunProgram(OVTOOL_PATH, args, dir.Str());
  }
  // A failed ASSERT leaves this helper but not the test that called it, so the test goes on and
  // may report further failures.
  void WritePack(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    CPackWriter writer;
    for (const auto& e : entries) ASSERT_TRUE(writer.Add(e.first, e.second));
    std::string error;
    ASSERT_TRUE(writer.WriteTo(dir / name, error)) << error;
  }

  CTempDir dir;
};

TEST_F(PackToolTest, CreateListExtractRoundTrip) {
  std::string binary(70000, '\0');
  // 13 is odd, so the low byte runs through all 256 values before repeating. The data therefore
  // holds zero bytes and line ends, and any text handling would alter it.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 13);
  WriteWholeFile(dir / "theme/Data/Models/room.mlf", "room model");
  WriteWholeFile(dir / "theme/Data/Textures/wood.tga", binary);
  WriteWholeFile(dir / "theme/Data/empty.txt", "");
  WriteWholeFile(dir / "theme/readme.txt", "hello");

  SRun run = Run({"create", "out.pak", "theme"});  // paths relative to the current folder
  ASSERT_EQ(run.code, 0) << run.err;
  run = Run({"list", "out.pak"});
  ASSERT_EQ(run.code, 0) << run.err;
  // Names start below "theme" and use backslashes, whatever separator the system has. The full
  // comparison also fixes the order of the entries.
  EXPECT_EQ(run.out,
            "10\tData\\Models\\room.mlf\n"
            "70000\tData\\Textures\\wood.tga\n"
            "0\tData\\empty.txt\n"
            "5\treadme.txt\n");

  run = Run({"extract", "out.pak", "copy"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(dir / "copy/Data/Models/room.mlf"), "room model");
  EXPECT_EQ(ReadWholeFile(dir / "copy/Data/Textures/wood.tga"), binary);
  // Checked by existence, because reading a missing file would give the same empty string as
  // reading this one.
  EXPECT_TRUE(fs::is_regular_file(dir / "copy/Data/empty.txt"));
  EXPECT_EQ(ReadWholeFile(dir / "copy/readme.txt"), "hello");
}

TEST_F(PackToolTest, ExtractRefusesNamesThatLeaveTheFolder) {
  // Covers steps to the parent with both separators, names that start at the root and one with a
  // drive letter. "Data\..\..\evil" goes down one folder and up two, so it ends one above the
  // target although it does not start with "..".
  for (const char* bad : {"..\\evil", "Data\\..\\..\\evil", "\\evil", "/evil", "C:\\evil", "../evil"}) {
    SCOPED_TRACE(bad);
    // good.txt comes first: it would already be on disk if names were checked while extracting.
    WritePack("bad.pak", {{"good.txt", "good"}, {bad, "evil"}});
    const SRun run = Run({"extract", "bad.pak", "inside/out"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("bad.pak"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("outside the folder"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "evil"));
    // With the target inside/out, "..\evil" would land here.
    EXPECT_FALSE(fs::exists(dir / "inside/evil"));
    EXPECT_FALSE(fs::exists(dir / "inside/out/good.txt"));  // nothing is written
  }
}

TEST_F(PackToolTest, ExtractNeverFollowsALinkInsideTheFolder) {
  // Links already in the target folder, one for a folder and one for a file,
  // both pointing outside it.
  fs::create_directories(dir / "outside");
  WriteWholeFile(dir / "outside/victim.txt", "untouched");
  fs::create_directories(dir / "target");
  fs::create_directory_symlink(dir / "outside", dir / "target/Data");
  fs::create_symlink(dir / "outside/victim.txt", dir / "target/readme.txt");

  // A link where a file belongs is no error: it is removed and a regular file takes its place.
  // Writing through it would have changed victim.txt.
  WritePack("one.pak", {{"readme.txt", "from the pack"}});
  SRun run = Run({"extract", "one.pak", "target"});
  ASSERT_EQ(run.code, 0) << run.err;
  // Reading the path would follow a link, so the link itself is tested as well as the contents.
  EXPECT_FALSE(fs::is_symlink(dir / "target/readme.txt"));  // the link is replaced
  EXPECT_EQ(ReadWholeFile(dir / "target/readme.txt"), "from the pack");
  EXPECT_EQ(ReadWholeFile(dir / "outside/victim.txt"), "untouched");

  // A link where a folder is needed stops the extraction, since files written below it would end
  // up in "outside".
  WritePack("two.pak", {{"Data\\victim.txt", "evil"}});
  run = Run({"extract", "two.pak", "target"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("Data is a link or a file, not a folder"), std::string::npos) << run.err;
  EXPECT_EQ(ReadWholeFile(dir / "outside/victim.txt"), "untouched");
  EXPECT_EQ(fs::directory_iterator(dir / "outside")->path().filename(), "victim.txt");
}

TEST_F(PackToolTest, ExtractWritesNamesAsThePlayerReadsThem) {
  // Of names that differ only by case the player reads the first; a folder
  // keeps the spelling of its first entry.
  WritePack("case.pak",
            {{"Data\\Readme.txt", "first"}, {"DATA\\README.TXT", "second"}, {"data\\other.txt", "other"}});
  SRun run = Run({"extract", "case.pak", "out"});
  ASSERT_EQ(run.code, 0) << run.err;
  // A skipped duplicate gives a warning, and the exit code stays 0.
  EXPECT_NE(run.err.find("\"DATA\\README.TXT\" differs from \"Data\\Readme.txt\" only by case; skipped"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadWholeFile(dir / "out/Data/Readme.txt"), "first");
  // The entry was stored under "data" but joins the folder already made as "Data".
  EXPECT_EQ(ReadWholeFile(dir / "out/Data/other.txt"), "other");
  size_t entries = 0;
  // The walk counts folders too, so on a file system that tells case apart a second folder "DATA"
  // or "data" would raise the number.
  for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir / "out")) ++entries;
  EXPECT_EQ(entries, 3u);  // Data, and its two files

  // A file and a folder of one name cannot both be written: nothing is.
  for (const char* folderEntry : {"notes\\a.txt", "NOTES\\a.txt"}) {
    SCOPED_TRACE(folderEntry);
    WritePack("clash.pak", {{"first.txt", "x"}, {"notes", "file"}, {folderEntry, "in the folder"}});
    run = Run({"extract", "clash.pak", "clash"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("entry \"notes\" is also the folder of other entries"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir / "clash/first.txt"));
  }
}

TEST_F(PackToolTest, ListShowsControlCharactersEscaped) {
  // Printed as they are, these characters would reach the terminal as control codes, and the line
  // end would split one entry into two rows.
  WritePack("odd.pak", {{"bell\a\x1b[2J\nnext.txt", "x"}});
  const SRun run = Run({"list", "odd.pak"});
  ASSERT_EQ(run.code, 0) << run.err;
  // The doubled backslashes stand for single ones in the output: the bell is shown as the four
  // characters \x07.
  EXPECT_EQ(run.out, "1\tbell\\x07\\x1B[2J\\x0Anext.txt\n");
}

TEST_F(PackToolTest, DamagedOrMissingPacksGiveExitCode1AndAMessage) {
  WritePack("good.pak", {{"a.txt", "aaaa"}, {"b.txt", "bb"}});
  const std::string good = ReadWholeFile(dir / "good.pak");
  WriteWholeFile(dir / "cut.pak", good.substr(0, good.size() - 1));
  std::string version = good;
  // Byte 9 belongs to the version; 99 differs from the current 100, and the rest of the pack stays
  // intact.
  version[9] = 99;
  WriteWholeFile(dir / "version.pak", version);
  WriteWholeFile(dir / "noise.pak", std::string(64, '\x5a'));

  struct SCase {
    std::vector<std::string> args;
    const char* message;
  };
  // Messages are matched as parts of the error text. The last two cases are mistakes in the
  // command line, not in a pack.
  const SCase cases[] = {
      {{"list", "cut.pak"}, "cut.pak: Incorrect pack file format"},
      {{"extract", "cut.pak", "x"}, "cut.pak: Incorrect pack file format"},
      {{"list", "version.pak"}, "version.pak: Incorrect pack file version, current is 100"},
      {{"list", "noise.pak"}, "noise.pak: Incorrect pack file format"},
      {{"list", "missing.pak"}, "missing.pak: cannot be opened"},
      {{"create", "out.pak", "no-such-folder"}, "no-such-folder: is not a folder"},
      {{"list"}, "expected FILE.pak"},
      {{"unpack", "good.pak"}, "unknown command"},
  };
  for (const SCase& c : cases) {
    // The bare "list" has no second argument to show.
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const SRun run = Run(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Even list prints nothing for a damaged pack, so its output cannot be taken for a complete
    // table.
    EXPECT_EQ(run.out, "");
  }
  // A refused extract does not create its target folder either.
  EXPECT_FALSE(fs::exists(dir / "x"));
  // The pack the damaged copies were made from still lists well, so the refusals above come from
  // the changes made to it.
  EXPECT_EQ(Run({"list", "good.pak"}).out, "4\ta.txt\n2\tb.txt\n");
}

TEST_F(PackToolTest, InspectShowsTheTableOrTheEnginesMessage) {
  WritePack("good.pak", {{"Data\\Models\\a.mlf", "abcd"}, {"b.txt", "xy"}});
  // inspect is a command of its own, and Run would put "pack" in front of it.
  SRun run = RunProgram(OVTOOL_PATH, {"inspect", "good.pak"}, dir.Str());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("magic:      OVPAK"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("entries:    2"), std::string::npos) << run.out;
  // The offset that follows is left open, so the test does not depend on where the data starts.
  EXPECT_NE(run.out.find("4 bytes at"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Data\\Models\\a.mlf"), std::string::npos) << run.out;

  const std::string bytes = ReadWholeFile(dir / "good.pak");
  // One missing byte at the end is enough for inspect to give the same message as list.
  WriteWholeFile(dir / "cut.pak", bytes.substr(0, bytes.size() - 1));
  run = RunProgram(OVTOOL_PATH, {"inspect", "cut.pak"}, dir.Str());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("cut.pak: Incorrect pack file format"), std::string::npos) << run.err;
}

}  // namespace
